// Included by a_seams, the test build of a.exe, after <windows.h>: two Win32
// calls made to fail as Microsoft documents they can, where Wine never
// does, each when the environment variable named for it is set.
#pragma once

inline bool seam_asked(const char* name) { return ::GetEnvironmentVariableA(name, nullptr, 0) > 0; }

// GetNamedPipeHandleState needs read access to the handle: a pipe's end
// opened with GENERIC_WRITE alone is refused (ERROR_ACCESS_DENIED), which
// Wine's pipes do not check.
inline BOOL seam_GetNamedPipeHandleState(HANDLE pipe, LPDWORD state, LPDWORD instances, LPDWORD collect_count,
                                         LPDWORD collect_timeout, LPSTR user, DWORD user_size) {
    if (seam_asked("A_SEAM_PIPE_STATE_DENIED")) {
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
        *got = 0;
        ::SetLastError(ERROR_OPERATION_ABORTED);
        return TRUE;
    }
    return ::ReadConsoleA(input, data, size, got, control);
}
#define ReadConsoleA seam_ReadConsoleA
