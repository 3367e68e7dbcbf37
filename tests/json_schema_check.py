"""Checks JSON documents against the schema the package ships:
json_schema_check.py SCHEMA DOCUMENT...

The schema itself is checked first. Each document is checked with its
formats (a date that is no day fails); every fault is printed with where in
the document it is. Prints "N documents valid" and exits 0 only when there
were documents and all were valid: a call that checked nothing fails."""
import json
import sys

import jsonschema


def main():
    if len(sys.argv) < 3:
        print("usage: json_schema_check.py SCHEMA DOCUMENT...", file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema, format_checker=jsonschema.FormatChecker())
    faults = 0
    for name in sys.argv[2:]:
        with open(name, encoding="utf-8") as f:
            document = json.load(f)
        for error in sorted(validator.iter_errors(document), key=lambda e: list(e.path)):
            where = "/".join(str(p) for p in error.absolute_path)
            print("%s: at /%s: %s" % (name, where, error.message))
            faults += 1
    if faults:
        print("%d faults" % faults)
        return 1
    print("%d documents valid" % (len(sys.argv) - 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
