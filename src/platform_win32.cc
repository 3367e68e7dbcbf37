// The system layer on Windows. Files are shared with every other reader,
// writer and deleter (the deny-none mode the board relies on); paths from
// QUINTARO.CFG are bytes in the OEM code page, as the board writes them.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform.h"
#include "platform_tracked.h"

// Bulletins and the console are formatted by mingw-w64's own printf, which
// rounds halfway values as the C standard says (0.125 to two places gives
// 0.12); the system runtime's does not. The digits must not depend on the
// Windows version.
static_assert(__USE_MINGW_ANSI_STDIO, "printf must be mingw-w64's own");

namespace {

constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE Handle(const File_Handle& file) {
  return reinterpret_cast<HANDLE>(file.os);
}

File_Handle Of(HANDLE h) {
  File_Handle file;
  file.os = reinterpret_cast<intptr_t>(h);
  return file;
}

std::wstring Wide(const std::string& path) {
  if (path.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_OEMCP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, path.data(), static_cast<int>(path.size()), w.data(), n);
  return w;
}

std::string Narrow(const wchar_t* name) {
  int n = WideCharToMultiByte(CP_OEMCP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, name, -1, s.data(), n, nullptr, nullptr);
  return s;
}

File_Identity Identity_Of(const BY_HANDLE_FILE_INFORMATION& info) {
  return File_Identity{info.dwVolumeSerialNumber,
                       (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool Write_All(HANDLE h, const char* bytes, size_t size) {
  while (size > 0) {
    DWORD part = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD done = 0;
    if (!WriteFile(h, bytes, part, &done, nullptr) || done == 0) return false;
    bytes += done;
    size -= done;
  }
  return true;
}

}  // namespace

bool Open_Regular_File(const std::string& path, File_Handle& file, int64_t& length,
                       File_Identity& identity) {
  // A directory cannot be opened this way; a device is no disk file.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, Share_All, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER size;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      !GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    return false;
  }
  file = Of(h);
  length = size.QuadPart;
  identity = Identity_Of(info);
  return true;
}

void Close_File(File_Handle& file) {
  if (Is_Open(file)) CloseHandle(Handle(file));
  file.os = -1;
}

int64_t Read_Once(const File_Handle& file, int64_t position, void* buffer, size_t size) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  DWORD n = 0;
  DWORD ask = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (ReadFile(Handle(file), buffer, ask, &n, &at)) return n;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

bool Resolve_Path(const std::string& name, Path_Target& target) {
  target = Path_Target{};
  target.path = name;
  DWORD attributes = GetFileAttributesW(Wide(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  target.exists = true;
  target.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (target.directory) return true;
  // Opened for its facts only: no access asked, every sharing allowed.
  HANDLE h = CreateFileW(Wide(name).c_str(), 0, Share_All, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;  // a device such as NUL
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
    target.regular = true;
    target.links = info.nNumberOfLinks;
    target.identity = Identity_Of(info);
  }
  CloseHandle(h);
  return true;
}

namespace {

bool May_Write(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !(attributes & FILE_ATTRIBUTE_READONLY));
}

bool Open_To_Write(const std::string& path, DWORD disposition, File_Handle& file) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, Share_All, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  file = Of(h);
  return true;
}

}  // namespace

bool Write_File(const File_Handle& file, const char* bytes, size_t size) {
  if (Fault_Now(Faults.write_failure_in)) return false;
  if (!file.text) return Write_All(Handle(file), bytes, size);
  std::string lines;
  lines.reserve(size + size / 16);
  for (size_t k = 0; k < size; ++k) {
    if (bytes[k] == '\n') lines.push_back('\r');
    lines.push_back(bytes[k]);
  }
  return Write_All(Handle(file), lines.data(), lines.size());
}

bool Truncate_File(const File_Handle& file, int64_t length) {
  LARGE_INTEGER at;
  at.QuadPart = length;
  return SetFilePointerEx(Handle(file), at, nullptr, FILE_BEGIN) && SetEndOfFile(Handle(file));
}

void Copy_Attributes(const File_Handle&, const Path_Target&) {
  // A new file takes its directory's permissions, as the old one did.
}

bool Sync_File(const File_Handle& file) {
  return FlushFileBuffers(Handle(file)) != 0;
}

bool Close_Output_File(File_Handle& file) {
  bool ok = CloseHandle(Handle(file)) != 0;
  file.os = -1;
  return ok;
}

namespace {

// Another program (a node showing the bulletin to a caller) may hold it open
// without letting it be replaced: then its bytes are written over it.
bool Copy_Over(const std::string& from, const std::string& to) {
  HANDLE in = CreateFileW(Wide(from).c_str(), GENERIC_READ, Share_All, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  HANDLE out = CreateFileW(Wide(to).c_str(), GENERIC_WRITE, Share_All, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = out != INVALID_HANDLE_VALUE;
  int64_t length = 0;
  char buffer[65536];
  for (DWORD n = 0; ok && ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0;) {
    ok = Write_All(out, buffer, n);
    length += n;
  }
  if (ok) ok = Truncate_File(Of(out), length) && FlushFileBuffers(out);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  CloseHandle(in);
  if (ok) DeleteFileW(Wide(from).c_str());
  return ok;
}

}  // namespace

// Windows has no calls relative to an open directory: each step names its
// entry by the directory's path, and the directory is held open without
// letting it be renamed or removed meanwhile, so that the path keeps
// leading to it.
void Close_Directory(Directory_Handle& directory) {
  if (directory.os != -1) CloseHandle(reinterpret_cast<HANDLE>(directory.os));
  directory.os = -1;
}

bool Open_Directory(const std::string& path, Directory_Handle& directory) {
  HANDLE h = CreateFileW(Wide(path.empty() ? "." : path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return false;
  }
  Close_Directory(directory);
  directory.os = reinterpret_cast<intptr_t>(h);
  directory.path = path.empty() || path.ends_with('/') || path.ends_with('\\') ? path : path + "\\";
  directory.identity = Identity_Of(info);
  return true;
}

namespace {

std::string Path_Of(const Directory_Handle& directory, const std::string& entry) {
  return directory.path + entry;
}

}  // namespace

bool Resolve_Name(const std::string& name, Resolved_Name& resolved, bool) {
  size_t cut = name.find_last_of("/\\");
  std::string directory = cut == std::string::npos ? "" : name.substr(0, cut + 1);
  resolved.entry = cut == std::string::npos ? name : name.substr(cut + 1);
  if (resolved.entry.empty() || resolved.entry == "." || resolved.entry == "..") return false;
  if (!Open_Directory(directory, resolved.directory)) return false;
  return Entry_Facts(resolved.directory, resolved.entry, resolved.target);
}

bool Entry_Facts(const Directory_Handle& directory, const std::string& entry, Path_Target& facts) {
  return Resolve_Path(Path_Of(directory, entry), facts);
}

bool May_Write_Entry(const Directory_Handle& directory, const std::string& entry) {
  return May_Write(entry == "." ? (directory.path.empty() ? "." : directory.path)
                                : Path_Of(directory, entry));
}

bool May_Replace_Entry(const Directory_Handle&, const Path_Target&) {
  return true;
}

bool Create_Entry(const Directory_Handle& directory, const std::string& entry, File_Handle& file) {
  return Open_To_Write(Path_Of(directory, entry), CREATE_NEW, file);
}

bool Open_Entry_For_Writing(const Directory_Handle& directory, const std::string& entry,
                            File_Handle& file, File_Identity& identity) {
  return Open_To_Write(Path_Of(directory, entry), OPEN_EXISTING, file) &&
         File_Identity_Of(file, identity);
}

bool File_Identity_Of(const File_Handle& file, File_Identity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  // A device has none to compare: it is taken as itself.
  if (GetFileType(Handle(file)) != FILE_TYPE_DISK) return true;
  if (!GetFileInformationByHandle(Handle(file), &info)) return false;
  identity = Identity_Of(info);
  return true;
}

bool Open_File_Facts(const File_Handle& file, Path_Target& facts) {
  facts = Path_Target{};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(Handle(file), &info)) return false;
  facts.exists = true;
  facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.regular = GetFileType(Handle(file)) == FILE_TYPE_DISK && !facts.directory;
  facts.links = info.nNumberOfLinks;
  facts.identity = Identity_Of(info);
  // No owner: Account_Id() has none either.
  return true;
}

bool Open_Entry_For_Reading(const Directory_Handle& directory, const std::string& entry,
                            File_Handle& file) {
  int64_t length;
  File_Identity identity;
  return Open_Regular_File(Path_Of(directory, entry), file, length, identity);
}

bool Rename_Entry(const Directory_Handle& directory, const std::string& from,
                  const std::string& to) {
  if (Rename_Fault()) return false;
  std::wstring source = Wide(Path_Of(directory, from)), target = Wide(Path_Of(directory, to));
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
        error != ERROR_LOCK_VIOLATION)
      return false;
    Sleep(50);
  }
  return Copy_Over(Path_Of(directory, from), Path_Of(directory, to));
}

Exchange_Result Exchange_Entries(const Directory_Handle&, const std::string&, const std::string&) {
  return Exchange_Result::Unsupported;
}

bool Link_Entry(const Directory_Handle&, const std::string&, const std::string&) {
  // An old bulletin is kept as a copy here, never as a second name: a
  // bulletin that a node holds open is replaced by writing over it in place
  // (Copy_Over), which would change a second name of it too.
  return false;
}

bool Remove_Entry(const Directory_Handle& directory, const std::string& entry) {
  return DeleteFileW(Wide(Path_Of(directory, entry)).c_str()) != 0;
}

bool Move_To_Free_Entry(const Directory_Handle& directory, const std::string& from,
                        const std::string& to) {
  if (Rename_Fault()) return false;
  return MoveFileExW(Wide(Path_Of(directory, from)).c_str(), Wide(Path_Of(directory, to)).c_str(),
                     MOVEFILE_WRITE_THROUGH) != 0;
}

std::vector<std::string> Entry_Names(const Directory_Handle& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(Wide(directory.path + "*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(Narrow(found.cFileName));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

int64_t Account_Id() {
  // Files here carry no owner that Path_Target counts.
  return -1;
}

bool Become_Directory_Owner(const std::vector<std::string>&, Directory_Owner& owner) {
  // Files here carry no owner the layer counts (see Account_Id): every run
  // goes on as the account that started it.
  owner = Directory_Owner{};
  return true;
}

int64_t Process_Id() {
  return GetCurrentProcessId();
}

bool Process_Running(int64_t id) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
  bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

namespace {

// The handler runs on a thread of its own: the lock keeps it from ending
// the process once the run has begun to put its bulletins in place.
SRWLOCK Interrupt_Lock = SRWLOCK_INIT;
bool Interrupts_Ignored;

// Ctrl-C and Ctrl-Break end the run as SIGINT does elsewhere (new files
// removed, status 130); a closed console, a logoff or a shutdown as SIGHUP.
BOOL WINAPI On_Interrupt(DWORD event) {
  AcquireSRWLockExclusive(&Interrupt_Lock);
  if (Interrupts_Ignored) {
    ReleaseSRWLockExclusive(&Interrupt_Lock);
    return TRUE;
  }
  for (int k = 0, n = Tracked_Count(); k < n; ++k)
    if (const char* path = Tracked_Path(k)) DeleteFileW(Wide(path).c_str());
  ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 129);
  return TRUE;
}

}  // namespace

void Stop_On_Interrupt() {
  SetConsoleCtrlHandler(On_Interrupt, TRUE);
}

void Ignore_Interrupts() {
  AcquireSRWLockExclusive(&Interrupt_Lock);
  Interrupts_Ignored = true;
  ReleaseSRWLockExclusive(&Interrupt_Lock);
}

void Fill_Standard_Streams() {
  if (Faults.run_starting) Faults.run_starting();
  // Files here are handles, never numbered descriptors a closed stream
  // could pass on.
}

void Ignore_File_Size_Limit() {
  // Windows has no such limit to signal.
}

void Return_Large_Blocks() {
  // Windows' heap gives large blocks back to the system itself.
}

File_Handle Standard_Output() {
  File_Handle out = Of(GetStdHandle(STD_OUTPUT_HANDLE));
  out.text = true;
  return out;
}

File_Handle Standard_Error() {
  File_Handle err = Of(GetStdHandle(STD_ERROR_HANDLE));
  err.text = true;
  return err;
}

bool Is_Terminal(const File_Handle& file) {
  DWORD mode;
  return GetConsoleMode(Handle(file), &mode) != 0;
}

void Clear_Terminal(const File_Handle& file) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Handle(file), &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), done;
  COORD home{0, 0};
  FillConsoleOutputCharacterW(Handle(file), L' ', cells, home, &done);
  FillConsoleOutputAttribute(Handle(file), info.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(Handle(file), home);
}

void Cursor_Left(const File_Handle& file, int columns) {
  // From where the console says the cursor is; a move off the screen is
  // not made.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Handle(file), &info)) return;
  if (info.dwCursorPosition.X < columns) return;
  COORD to = info.dwCursorPosition;
  to.X = static_cast<SHORT>(to.X - columns);
  SetConsoleCursorPosition(Handle(file), to);
}

void Ignore_Closed_Console() {
  // A write to a closed pipe fails here; nothing ends the process.
}

Local_Date Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Local_Date{now.wMonth, now.wDay, now.wYear};
}

Local_Time Now() {
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  // The zone's rules for this moment, daylight saving time included. Where
  // they cannot be had, the time in UTC says the same moment truly.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  FILETIME u, l;
  SystemTimeToFileTime(&utc, &u);
  SystemTimeToFileTime(&local, &l);
  auto ticks = [](const FILETIME& f) {
    return static_cast<int64_t>(static_cast<uint64_t>(f.dwHighDateTime) << 32 | f.dwLowDateTime);
  };
  constexpr int64_t Ticks_Per_Minute = 600000000;  // of 100 ns
  return Local_Time{{local.wMonth, local.wDay, local.wYear},
                    local.wHour,
                    local.wMinute,
                    local.wSecond,
                    static_cast<int>((ticks(l) - ticks(u)) / Ticks_Per_Minute)};
}

int Available_Cores() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  int n = 0;
  for (; process; process &= process - 1) ++n;
  return n;
}

void* Allocate_Large(size_t bytes) {
  if (Fault_Now(Faults.allocation_failure_in)) return nullptr;
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void Release_Large(void* p, size_t) {
  VirtualFree(p, 0, MEM_RELEASE);
}
