// What the tests ask of a service that Wine's sc cannot do: send it the
// paramchange control (sc has no "control"), or set it to start
// automatically (its "config" changes nothing).
//   service-control NAME paramchange|auto-start
// Exit 0 when the service manager took it; else the system's error code is
// printed.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool paramchange = argc == 3 && std::strcmp(argv[2], "paramchange") == 0;
    const bool autoStart = argc == 3 && std::strcmp(argv[2], "auto-start") == 0;
    if (!paramchange && !autoStart) {
        std::fprintf(stderr, "usage: service-control NAME paramchange|auto-start\n");
        return 2;
    }
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    // paramchange needs the right to pause and continue.
    SC_HANDLE service =
        manager ? OpenServiceA(manager, argv[1],
                               paramchange ? SERVICE_PAUSE_CONTINUE : SERVICE_CHANGE_CONFIG)
                : nullptr;
    SERVICE_STATUS status{};
    const bool done =
        service &&
        (paramchange ? ControlService(service, SERVICE_CONTROL_PARAMCHANGE, &status)
                     : ChangeServiceConfigA(service, SERVICE_NO_CHANGE, SERVICE_AUTO_START,
                                            SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr));
    const DWORD error = done ? 0 : GetLastError();
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    if (!done) {
        std::fprintf(stderr, "%s %s: error %lu\n", argv[1], argv[2], error);
        return 1;
    }
    return 0;
}
