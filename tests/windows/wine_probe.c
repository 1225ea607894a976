/* Looks at the Windows program from inside its Wine prefix, where the X
 * side cannot see: the window's own rectangles, a file's attributes and the
 * modules a process has loaded. Prints one line per answer, in UTF-8.
 *
 *   wine_probe window <title>       window <x> <y> <w> <h> client <x> <y> <w> <h> pid <pid>
 *   wine_probe attributes <path>    attributes <hex> (ffffffff when there is no such entry)
 *   wine_probe modules <title>      module <full path>, one line per module
 *   wine_probe foreground <title>   found when the window of that title has the keyboard's focus
 *   wine_probe message <title>      the text of the message box of that title
 *   wine_probe list-items <title>   item <text>, one line per item of the window's list box
 *   wine_probe file-name <title> <text>
 *                                   puts text into the file name box of the
 *                                   open-file dialog of the window's process
 *
 * Exit status 0 when the answer was found, 1 when not, 2 on a bad command. */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <string.h>

enum { kLongestText = 1024 };

static void print_utf8(const wchar_t *text) {
  char out[4 * kLongestText];
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, NULL, NULL);
  if (size > 0) fwrite(out, 1, (size_t)size - 1, stdout);
}

static int window(const wchar_t *title) {
  HWND hwnd = FindWindowW(NULL, title);
  if (!hwnd) return 1;
  RECT outer, client;
  POINT origin = {0, 0};
  DWORD pid = 0;
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  ClientToScreen(hwnd, &origin);
  GetWindowThreadProcessId(hwnd, &pid);
  printf("window %ld %ld %ld %ld client %ld %ld %ld %ld pid %lu\n", outer.left, outer.top,
         outer.right - outer.left, outer.bottom - outer.top, origin.x, origin.y,
         client.right - client.left, client.bottom - client.top, (unsigned long)pid);
  return 0;
}

static int foreground(const wchar_t *title) {
  HWND hwnd = FindWindowW(NULL, title);
  return hwnd && GetForegroundWindow() == hwnd ? 0 : 1;
}

static int attributes(const wchar_t *path) {
  printf("attributes %08lx\n", (unsigned long)GetFileAttributesW(path));
  return 0;
}

static int modules(const wchar_t *title) {
  HWND hwnd = FindWindowW(NULL, title);
  DWORD pid = 0;
  if (!hwnd || !GetWindowThreadProcessId(hwnd, &pid)) return 1;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  MODULEENTRY32W module;
  module.dwSize = sizeof module;
  for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module)) {
    printf("module ");
    print_utf8(module.szExePath);
    printf("\n");
  }
  CloseHandle(snapshot);
  return 0;
}

static BOOL CALLBACK find_list_box(HWND hwnd, LPARAM param) {
  wchar_t class_name[16];
  if (!GetClassNameW(hwnd, class_name, 16) || _wcsicmp(class_name, L"ListBox") != 0) return TRUE;
  *(HWND *)param = hwnd;
  return FALSE;
}

/* The items of the window's (first) list box, in their order. */
static int list_items(const wchar_t *title) {
  HWND hwnd = FindWindowW(NULL, title);
  HWND list = NULL;
  if (!hwnd) return 1;
  EnumChildWindows(hwnd, find_list_box, (LPARAM)&list);
  if (!list) return 1;
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  if (count == LB_ERR) return 1;
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[kLongestText];
    if (SendMessageW(list, LB_GETTEXTLEN, (WPARAM)i, 0) >= kLongestText) return 1;
    if (SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text) == LB_ERR) return 1;
    printf("item ");
    print_utf8(text);
    printf("\n");
  }
  return 0;
}

/* The static text of a message box carries this control id. */
enum { kMessageText = 0xffff };

static int message(const wchar_t *title) {
  HWND box = FindWindowW(L"#32770", title);
  wchar_t text[kLongestText];
  if (!box || !GetDlgItemTextW(box, kMessageText, text, kLongestText)) return 1;
  print_utf8(text);
  return 0;
}

/* The file dialog's file name box: a combo box in the Explorer-style dialog,
 * an edit box in the old one. */
enum { kFileNameCombo = 0x47c, kFileNameEdit = 0x480 };

struct DialogSearch {
  DWORD pid;
  HWND found;
};

static BOOL CALLBACK find_dialog(HWND hwnd, LPARAM param) {
  struct DialogSearch *search = (struct DialogSearch *)param;
  wchar_t class_name[16];
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != search->pid || !IsWindowVisible(hwnd) ||
      !GetClassNameW(hwnd, class_name, 16) || wcscmp(class_name, L"#32770") != 0)
    return TRUE;
  search->found = hwnd;
  return FALSE;
}

/* A host types the name through an input method; a test cannot, and X key
 * events made for characters no key carries reach Wine garbled. */
static int file_name(const wchar_t *title, const wchar_t *text) {
  HWND hwnd = FindWindowW(NULL, title);
  struct DialogSearch search = {0, NULL};
  if (!hwnd || !GetWindowThreadProcessId(hwnd, &search.pid)) return 1;
  EnumWindows(find_dialog, (LPARAM)&search);
  if (!search.found) return 1;
  HWND box = GetDlgItem(search.found, kFileNameCombo);
  if (!box) box = GetDlgItem(search.found, kFileNameEdit);
  return box && SetWindowTextW(box, text) ? 0 : 1;
}

int main(void) {
  /* Texts are printed as they are: CR LF stays CR LF. */
  _setmode(_fileno(stdout), _O_BINARY);
  int argc = 0;
  wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  int status = 2;
  if (argv && argc == 3) {
    if (wcscmp(argv[1], L"window") == 0) status = window(argv[2]);
    else if (wcscmp(argv[1], L"attributes") == 0) status = attributes(argv[2]);
    else if (wcscmp(argv[1], L"modules") == 0) status = modules(argv[2]);
    else if (wcscmp(argv[1], L"message") == 0) status = message(argv[2]);
    else if (wcscmp(argv[1], L"foreground") == 0) status = foreground(argv[2]);
    else if (wcscmp(argv[1], L"list-items") == 0) status = list_items(argv[2]);
  } else if (argv && argc == 4 && wcscmp(argv[1], L"file-name") == 0) {
    status = file_name(argv[2], argv[3]);
  }
  fflush(stdout);
  return status;
}
