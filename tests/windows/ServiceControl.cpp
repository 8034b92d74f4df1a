// Sends a control to a service, for the tests: Wine's sc has no "control".
//   service-control NAME paramchange|interrogate
// Exit 0 when the service took it; else the system's error code is printed.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: service-control NAME paramchange|interrogate\n");
        return 2;
    }
    DWORD control = 0, access = 0;
    if (std::strcmp(argv[2], "paramchange") == 0) {
        control = SERVICE_CONTROL_PARAMCHANGE;
        access = SERVICE_PAUSE_CONTINUE; // the right that paramchange needs
    } else if (std::strcmp(argv[2], "interrogate") == 0) {
        control = SERVICE_CONTROL_INTERROGATE;
        access = SERVICE_INTERROGATE;
    } else {
        std::fprintf(stderr, "unknown control %s\n", argv[2]);
        return 2;
    }
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceA(manager, argv[1], access) : nullptr;
    SERVICE_STATUS status{};
    const bool sent = service && ControlService(service, control, &status);
    const DWORD error = sent ? 0 : GetLastError();
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    if (!sent) {
        std::fprintf(stderr, "%s %s: error %lu\n", argv[1], argv[2], error);
        return 1;
    }
    return 0;
}
