// Included by a_seams, the test build of a.exe, after <windows.h>: Win32
// calls made to fail as Microsoft documents they can, where Wine never
// does or not when a test needs it, each when the environment variable
// named for it is set. Each time a seam fires it writes a line to standard
// error, "a_seams: " and what it did, so that a test sees that it fired.
#pragma once

inline bool seam_asked(const char* name) { return ::GetEnvironmentVariableA(name, nullptr, 0) > 0; }

// With the real WriteFile, before the macro below replaces it.
inline void seam_says(const char* what) {
    char line[100];
    const int length = std::snprintf(line, sizeof line, "a_seams: %s\n", what);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
}

// GetNamedPipeHandleState needs read access to the handle: a pipe's end
// opened with GENERIC_WRITE alone is refused (ERROR_ACCESS_DENIED), which
// Wine's pipes do not check.
inline BOOL seam_GetNamedPipeHandleState(HANDLE pipe, LPDWORD state, LPDWORD instances, LPDWORD collect_count,
                                         LPDWORD collect_timeout, LPSTR user, DWORD user_size) {
    if (seam_asked("A_SEAM_PIPE_STATE_DENIED")) {
        seam_says("GetNamedPipeHandleState refused (ERROR_ACCESS_DENIED)");
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::GetNamedPipeHandleStateA(pipe, state, instances, collect_count, collect_timeout, user, user_size);
}
#undef GetNamedPipeHandleState
#define GetNamedPipeHandleState seam_GetNamedPipeHandleState

// A console read that Ctrl+C cuts short may return success with nothing
// read and ERROR_OPERATION_ABORTED set (ReadConsole's page does not say
// which form it takes); Wine's fails instead. The first read takes that
// form, as a Ctrl+C that no handler ends the process for leaves it.
// (The control's type differs between SDKs: it is passed through.)
template <typename Control>
BOOL seam_ReadConsoleA(HANDLE input, LPVOID data, DWORD size, LPDWORD got, Control control) {
    static bool aborted = false;
    if (!aborted && seam_asked("A_SEAM_CONSOLE_READ_ABORTED")) {
        aborted = true;
        seam_says("ReadConsoleA cut short (ERROR_OPERATION_ABORTED)");
        *got = 0;
        ::SetLastError(ERROR_OPERATION_ABORTED);
        return TRUE;
    }
    return ::ReadConsoleA(input, data, size, got, control);
}
#define ReadConsoleA seam_ReadConsoleA

// A system's text as long as the buffer it is asked into, less its end:
// FormatMessageA writes a text of size - 1 characters, where Windows' own
// are short, so that a message of the longest reason a.exe can be given
// must still end its line.
inline DWORD seam_FormatMessageA(DWORD flags, LPCVOID source, DWORD id, DWORD language, LPSTR text, DWORD size,
                                 va_list* arguments) {
    if (seam_asked("A_SEAM_LONG_FAILURE_TEXT") && size > 1) {
        seam_says("FormatMessageA gave a text as long as its buffer");
        for (DWORD i = 0; i + 1 < size; ++i) text[i] = static_cast<char>('a' + i % 26);
        text[size - 1] = '\0';
        return size - 1;
    }
    return ::FormatMessageA(flags, source, id, language, text, size, arguments);
}
#define FormatMessageA seam_FormatMessageA

// A pipe that does not wait (PIPE_NOWAIT) refuses a read while it is empty
// (ERROR_NO_DATA) and takes nothing of a write while it is full, which a
// test cannot time. With A_SEAM_INPUT_NOT_READY the reads of standard
// input, with A_SEAM_OUTPUT_NOT_READY the writes to standard output, take
// these turns: refused six times, then one that goes through for a part of
// what was asked, refused three times more, then as asked. Each sleep
// asked for meanwhile is written to standard error as "a_seams: Sleep(N)",
// so that a test sees every wait and its length, not the time it took.

// Whether this call of `name`, the next of calls, is refused; a call that
// goes through for a part has its size cut to two bytes.
inline bool seam_refuses(const char* name, int& calls, DWORD& size) {
    char what[60];
    ++calls;
    if (calls <= 6 || (calls >= 8 && calls <= 10)) {
        std::snprintf(what, sizeof what, "%s refused", name);
        seam_says(what);
        return true;
    }
    if (calls == 7 && size > 2) {
        size = 2;
        std::snprintf(what, sizeof what, "%s cut to 2 bytes", name);
        seam_says(what);
    }
    return false;
}
inline bool seam_counts_sleeps() {
    return seam_asked("A_SEAM_INPUT_NOT_READY") || seam_asked("A_SEAM_OUTPUT_NOT_READY");
}

inline BOOL seam_ReadFile(HANDLE file, LPVOID data, DWORD size, LPDWORD got, LPOVERLAPPED overlapped) {
    static int calls = 0;
    if (file == ::GetStdHandle(STD_INPUT_HANDLE) && seam_asked("A_SEAM_INPUT_NOT_READY") && seam_refuses("ReadFile", calls, size)) {
        *got = 0;
        ::SetLastError(ERROR_NO_DATA);
        return FALSE;
    }
    return ::ReadFile(file, data, size, got, overlapped);
}
#define ReadFile seam_ReadFile

inline BOOL seam_WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    static int calls = 0;
    if (file == ::GetStdHandle(STD_OUTPUT_HANDLE) && seam_asked("A_SEAM_OUTPUT_NOT_READY") &&
        seam_refuses("WriteFile", calls, size)) {
        *written = 0;
        return TRUE;
    }
    return ::WriteFile(file, data, size, written, overlapped);
}

inline void seam_Sleep(DWORD ms) {
    if (seam_counts_sleeps()) {
        char what[40];
        std::snprintf(what, sizeof what, "Sleep(%lu)", static_cast<unsigned long>(ms));
        seam_says(what);
    }
    ::Sleep(ms);
}
#define WriteFile seam_WriteFile
#define Sleep seam_Sleep
