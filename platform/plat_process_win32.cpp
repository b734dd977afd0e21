// Win32 backend of plat_process.h. The command line is quoted so the C
// runtime of the child splits it back into the same arguments.
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "plat_process.h"

static struct {
  char error[256];   // why the last start or write failed
} state;

static int fail(DWORD code)
{
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                           state.error, sizeof(state.error), nullptr);
  // System texts end in ".\r\n"; ours follow strerror's bare form.
  while (n > 0 && strchr(" \t\r\n.", state.error[n - 1])) n--;
  state.error[n] = 0;
  if (n == 0) snprintf(state.error, sizeof(state.error), "error %lu", (unsigned long)code);
  return 0;
}

static int isFile(const char *path)
{
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int platFindProgram(const char *name, char *path, size_t size)
{
  DWORD n = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (n == 0) return 0;
  std::vector<char> dirs(n);
  if (GetEnvironmentVariableA("PATH", dirs.data(), n) >= n) return 0;
  // As Windows looks programs up: ".exe" only for a name without extension.
  const char *base = name;
  for (const char *c = name; *c; c++)
    if (*c == '/' || *c == '\\') base = c + 1;
  const char *suffix = strchr(base, '.') ? "" : ".exe";
  for (const char *p = dirs.data();;) {
    const char *end = strchr(p, ';');
    size_t len = end ? (size_t)(end - p) : strlen(p);
    // Entries may be quoted ("C:\Program Files\x"); empty ones count for nothing.
    const char *dir = p;
    if (len >= 2 && dir[0] == '"' && dir[len - 1] == '"') {
      dir++;
      len -= 2;
    }
    if (len) {
      const char *slash = dir[len - 1] == '\\' || dir[len - 1] == '/' ? "" : "\\";
      int w = snprintf(path, size, "%.*s%s%s%s", (int)len, dir, slash, name, suffix);
      if (w > 0 && (size_t)w < size && isFile(path)) return 1;
    }
    if (!end) break;
    p = end + 1;
  }
  return 0;
}

void platProgramHint(char *text, size_t size, const char *name, const char *)
{
  snprintf(text, size, "it needs %s.exe in a folder on the PATH", name);
}

// One argument as the C runtime parses it back: quoted when empty or
// holding blanks or quotes; inside quotes, backslashes are literal except
// before a quote, so those runs (and the run before the closing quote) double.
static void appendArgument(std::string &line, const char *arg)
{
  if (*arg && !strpbrk(arg, " \t\n\v\"")) {
    line += arg;
    return;
  }
  line += '"';
  for (const char *c = arg;; c++) {
    size_t slashes = 0;
    while (*c == '\\') {
      slashes++;
      c++;
    }
    if (!*c) {
      line.append(slashes * 2, '\\');
      break;
    }
    if (*c == '"') {
      line.append(slashes * 2 + 1, '\\');
    } else {
      line.append(slashes, '\\');
    }
    line += *c;
  }
  line += '"';
}

// The C runtime takes argv[0] up to the next quote, backslashes and all.
static void appendProgram(std::string &line, const char *arg)
{
  line += '"';
  line += arg;
  line += '"';
}

// An inheritable copy of a standard handle for the child; null when there is none.
static HANDLE inheritable(DWORD which)
{
  HANDLE h = GetStdHandle(which), copy = nullptr;
  if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

int platProcessStart(PlatProcess *p, const char *path, const char *const *argv, int piped)
{
  p->id = -1;
  p->input = -1;
  std::string line;
  appendProgram(line, argv[0] ? argv[0] : path);
  for (int i = 1; argv[0] && argv[i]; i++) {
    line += ' ';
    appendArgument(line, argv[i]);
  }

  HANDLE childInput = nullptr, ourInput = nullptr;
  if (piped) {
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    // The size only hints at the buffer; a larger one takes a frame's rows
    // with fewer switches.
    if (!CreatePipe(&childInput, &ourInput, &sa, 1 << 20)) return fail(GetLastError());
    // Our end stays out of the child, or its input would never end.
    SetHandleInformation(ourInput, HANDLE_FLAG_INHERIT, 0);
  } else {
    childInput = inheritable(STD_INPUT_HANDLE);
  }
  STARTUPINFOA si;
  memset(&si, 0, sizeof(si));
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = childInput;
  si.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
  si.hStdError = inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi;
  // A new process group does not get the console's Ctrl+C.
  BOOL made = CreateProcessA(path, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                             nullptr, &si, &pi);
  DWORD error = GetLastError();
  for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError})
    if (h) CloseHandle(h);
  if (!made) {
    if (ourInput) CloseHandle(ourInput);
    return fail(error);
  }
  CloseHandle(pi.hThread);
  p->id = (intptr_t)pi.hProcess;
  p->input = piped ? (intptr_t)ourInput : -1;
  return 1;
}

int platProcessWrite(PlatProcess *p, const void *data, size_t size)
{
  if (p->input == -1) return fail(ERROR_INVALID_HANDLE);
  const char *bytes = (const char *)data;
  while (size) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : (DWORD)size, n = 0;
    // A child that is gone: ERROR_NO_DATA or ERROR_BROKEN_PIPE.
    if (!WriteFile((HANDLE)p->input, bytes, chunk, &n, nullptr)) return fail(GetLastError());
    if (n == 0) return fail(ERROR_NO_DATA);
    bytes += n;
    size -= n;
  }
  return 1;
}

int platProcessFinish(PlatProcess *p)
{
  if (p->input != -1) CloseHandle((HANDLE)p->input);
  p->input = -1;
  if (p->id == -1) return -1;
  HANDLE process = (HANDLE)p->id;
  p->id = -1;
  DWORD code = 0;
  int status = -1;
  if (WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code))
    status = (int)code;
  CloseHandle(process);
  return status;
}

int platProcessSignal(int) { return 0; }

const char *platProcessError(void) { return state.error; }
