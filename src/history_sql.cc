/*
 * Carries values into SQLite parameters and columns back into values, and reads facts about the
 * database file that SQL does not give. A statement goes through Prepare, the binds and then Step;
 * a failed bind only marks the statement, and Step refuses to run it, so callers check once, at
 * the step. Functions that take an error return false on failure, with the path and the reason in
 * it. The file checks go below SQL, to SQLite's own file object and VFS, and work on the header's
 * raw bytes.
 */
#include "history_sql.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "civil_date.h"

// Returns false in every case, so that a caller can fill the error and leave in one return.
bool Fail(History& h, std::string& error, const std::string& why) {
  error = h.path + ": " + why;
  return false;
}

bool Fail_Sqlite(History& h, std::string& error) {
  // SQLite leaves no handle when it cannot allocate one. The message is that of the connection's
  // latest call, so this comes before any other call on it.
  return Fail(h, error, h.db ? sqlite3_errmsg(h.db) : "out of memory");
}

bool Prepare(History& h, const std::string& sql, Statement& st, std::string& error) {
  // The statement must be empty on entry: its pointer is overwritten, not finalized.
  if (sqlite3_prepare_v2(h.db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK)
    return Fail_Sqlite(h, error);
  return true;
}

void Bound(Statement& st, int rc) {
  // The mark stays: a later bind that succeeds does not clear it.
  if (rc != SQLITE_OK) st.unbound = true;
}

int Step(Statement& st) {
  return st.unbound ? SQLITE_NOMEM : sqlite3_step(st.s);
}

bool Execute(History& h, const std::string& sql, std::string& error) {
  if (sqlite3_exec(h.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return Fail_Sqlite(h, error);
  return true;
}

bool Integer(History& h, const char* sql, int64_t& value, std::string& error) {
  Statement st;
  if (!Prepare(h, sql, st, error)) return false;
  int rc = Step(st);
  // A query that ends without a row is a failure of its own, since SQLite has no error to report
  // for it.
  if (rc != SQLITE_ROW)
    return rc == SQLITE_DONE ? Fail(h, error, "no answer") : Fail_Sqlite(h, error);
  value = sqlite3_column_int64(st.s, 0);
  return true;
}

bool Step_Done(History& h, Statement& st, std::string& error) {
  if (Step(st) != SQLITE_DONE) return Fail_Sqlite(h, error);
  // A reset keeps the bound values, so the next run needs only those that change.
  sqlite3_reset(st.s);
  return true;
}

void Bind_Night(Statement& st, int at, int64_t night) {
  // The text is a temporary gone after this line, so SQLite must take its own copy.
  Bound(st, sqlite3_bind_text(st.s, at, Iso_Text(night).c_str(), -1, SQLITE_TRANSIENT));
}

bool Column_Night(Statement& st, int at, int64_t& night) {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, at));
  Civil_Date d;
  if (!text || !Parse_Iso_Date(text, d)) return false;
  night = Day_Number(d);
  return true;
}

// SQLite keeps the pointer and makes no copy: the bytes must stay in place, unchanged, until the
// statement has run.
void Bind_Bytes(Statement& st, int at, const void* bytes, size_t length) {
  // An empty BLOB is bound as one: a null pointer would bind NULL.
  Bound(st,
        sqlite3_bind_blob(st.s, at, bytes ? bytes : "", static_cast<int>(length), SQLITE_STATIC));
}

size_t Column_Bytes(Statement& st, int at, void* out, size_t size) {
  // The bytes are asked for before their count, since asking for them may convert the value and
  // change its length.
  const void* p = sqlite3_column_blob(st.s, at);
  size_t n = std::min(static_cast<size_t>(sqlite3_column_bytes(st.s, at)), size);
  std::memset(out, 0, size);
  if (p) std::memcpy(out, p, n);
  // The count kept, not the column's: Column_City takes it as the city's length, which so never
  // passes the end of its words.
  return n;
}

Name_Key Column_Name(Statement& st, int at) {
  Name_Key k;
  Column_Bytes(st, at, k.bytes, sizeof k.bytes);
  return k;
}

City_Key Column_City(Statement& st, int at) {
  City_Key city{};
  city.length = static_cast<uint32_t>(Column_Bytes(st, at, city.words, sizeof city.words));
  return city;
}

User_Counts Column_Counts(Statement& st, int at) {
  User_Counts counts;
  // The columns must stand in the order Count_Columns_Sql lists them, starting at `at`:
  // Build_States selects three columns first and passes 3.
  for (int c = 0; c < Count_Columns; ++c)
    counts.count[c] = static_cast<int16_t>(sqlite3_column_int(st.s, at + c));
  return counts;
}

void Bind_Counts(Statement& st, int at, const User_Counts& counts) {
  for (int c = 0; c < Count_Columns; ++c)
    Bound(st, sqlite3_bind_int(st.s, at + c, counts.count[c]));
}

std::string Count_Columns_Sql(const char* before, const char* after) {
  std::string out;
  for (int c = 0; c < Count_Columns; ++c)
    out += std::string(c ? ", " : "") + before + Rankings[Column_Ranking(c)].column + after;
  return out;
}

// With 3 columns and 2 rows the values are (?, ?, ?), (?, ?, ?). Parameters number on across rows,
// so the second row starts at 4.
std::string Values_Sql(const std::string& table, int columns, int rows) {
  std::string row = "(?";
  for (int c = 1; c < columns; ++c) row += ", ?";
  row += ")";
  std::string sql = "INSERT INTO " + table + " VALUES" + row;
  for (int k = 1; k < rows; ++k) sql += ", " + row;
  return sql;
}

bool Optional_Night(History& h, const char* sql, int64_t day, int64_t& night, std::string& error) {
  Statement st;
  if (!Prepare(h, sql, st, error)) return false;
  if (day != INT64_MIN) Bind_Night(st, 1, day);
  // The query must give a row even when nothing matches, as max() does with NULL; no row counts as
  // a failure.
  if (Step(st) != SQLITE_ROW) return Fail_Sqlite(h, error);
  night = INT64_MIN;
  if (sqlite3_column_type(st.s, 0) != SQLITE_NULL && !Column_Night(st, 0, night))
    return Fail(h, error, "a night that is no date");
  return true;
}

bool Nights_Between(History& h, int64_t from, int64_t before, bool latest_first,
                    std::vector<int64_t>& nights, std::string& error) {
  Statement st;
  // The constant condition lets either bound be added with AND. The parameters are numbered, so
  // `before` stays ?2 when there is no `from`. ISO text sorts as its dates do.
  std::string sql = "SELECT night FROM nights WHERE 1";
  if (from != INT64_MIN) sql += " AND night >= ?1";
  if (before != INT64_MAX) sql += " AND night < ?2";
  if (!Prepare(h, sql + " ORDER BY night" + (latest_first ? " DESC" : ""), st, error)) return false;
  if (from != INT64_MIN) Bind_Night(st, 1, from);
  if (before != INT64_MAX) Bind_Night(st, 2, before);
  int rc;
  int64_t night = 0;
  while ((rc = Step(st)) == SQLITE_ROW) {
    if (!Column_Night(st, 0, night)) return Fail(h, error, "a night that is no date in nights");
    // Nights are appended: what the vector held stays, and a failure leaves those read so far.
    nights.push_back(night);
  }
  return rc == SQLITE_DONE || Fail_Sqlite(h, error);
}

bool Night_Before(History& h, int64_t day, int64_t& night, std::string& error) {
  return Optional_Night(h, "SELECT max(night) FROM nights WHERE night < ?1", day, night, error);
}

namespace {

// The file's first `size` bytes (zeros past its end) and its length.
bool Read_Header(History& h, uint8_t* header, int size, int64_t& length) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(h.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return false;
  sqlite3_int64 bytes = 0;
  if (file->pMethods->xFileSize(file, &bytes) != SQLITE_OK) return false;
  length = bytes;
  if (size == 0) return true;
  // A short read is no failure: SQLite's file layer fills the rest of the buffer with zeros.
  int rc = file->pMethods->xRead(file, header, size, 0);
  return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
}

uint32_t Big_Endian(const uint8_t* p) {
  // The first byte is widened before its shift, which could overflow a signed int. Bytes 0, 0, 1,
  // 2 give 258.
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace

bool Read_Change_Counter(History& h, uint32_t& counter, std::string& error) {
  uint8_t header[28] = {};
  int64_t length = 0;
  if (!Read_Header(h, header, sizeof header, length)) return Fail(h, error, "cannot be read");
  counter = Big_Endian(header + 24);
  return true;
}

bool File_Length(History& h, int64_t& length, std::string& error) {
  uint8_t none[1];
  return Read_Header(h, none, 0, length) || Fail(h, error, "cannot be read");
}

bool Whole_File(History& h, std::string& error) {
  uint8_t header[100] = {};
  int64_t length = 0;
  if (!Read_Header(h, header, sizeof header, length)) return Fail(h, error, "cannot be read");
  // Too short for a header, as a new, empty file is: there is no page count to check.
  if (length < static_cast<int64_t>(sizeof header)) return true;
  uint32_t page_size = static_cast<uint32_t>(header[16]) << 8 | header[17];
  // 65536 does not fit the two bytes, so the file format writes it as 1.
  if (page_size == 1) page_size = 65536;
  // Ten pages of 4096 bytes need 40960: a file of 36864 fails, a longer one passes. The product is
  // taken in 64 bits.
  if (static_cast<int64_t>(page_size) * Big_Endian(header + 28) > length)
    return Fail(h, error, "database disk image is malformed (shorter than its header says)");
  return true;
}

bool Journal_Left(History& h) {
  sqlite3_vfs* vfs = nullptr;
  const char* file = sqlite3_db_filename(h.db, "main");
  if (sqlite3_file_control(h.db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs ||
      !file)
    return true;
  // Whatever cannot be found out counts as a journal left, here and in the returns around it.
  int exists = 1;
  if (vfs->xAccess(vfs, sqlite3_filename_journal(file), SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK)
    return true;
  return exists != 0;
}
