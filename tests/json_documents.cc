/*
 * Hands a document to a Python script through a file in a temporary directory and turns the result
 * into text, where empty means valid.
 */
#include "json_documents.h"

#include <gtest/gtest.h>

#include "test_dir.h"

bool Schema_Check_Built() {
  return JSON_SCHEMA_PYTHON[0] != '\0';
}

std::string Schema_Faults(const std::string& document) {
  // Empty here means unchecked, not valid, so a test that expects a refusal must ask
  // Schema_Check_Built() first.
  if (!Schema_Check_Built()) return "";
  Test_Dir dir = Make_Test_Dir();
  Write_File(In(dir, "document.json"), document);
  Program_Result r = Run_With(dir, JSON_SCHEMA_PYTHON,
                              {SOURCE_DIR "/tests/json_schema_check.py",
                               SOURCE_DIR "/doc/quintaro.schema.json", "document.json"});
  Remove_Test_Dir(dir);
  // Valid only when it says so of the one document: a check that ran
  // nothing, or stopped early, says otherwise.
  if (r.status == 0 && r.output == "1 documents valid\n" && r.errors.empty()) return "";
  std::string faults = r.output + r.errors;
  // A silent failure still has to give some text, or it would pass for a valid document.
  return faults.empty() ? "the check printed nothing, status " + std::to_string(r.status) : faults;
}

nlohmann::json Checked_Json(const std::string& document) {
  std::string faults = Schema_Faults(document);
  // EXPECT_EQ does not return, so the text is parsed even after a refusal, and parse() throws if
  // it is not JSON at all.
  EXPECT_EQ(faults, "") << "the document the schema refuses:\n" << document.substr(0, 2000);
  return nlohmann::json::parse(document);
}
