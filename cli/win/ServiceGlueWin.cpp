// The keeper as the Windows service ZR-VT300DLC-Keeper. The service control
// manager starts zrctl keep --service; its stop and shutdown controls stop
// the keeper as SIGTERM does elsewhere, its paramchange control reads the
// stations file again as SIGHUP does. A console keeper has no manager to
// tell and no journal.
#include "ServiceGlue.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

#include "CameraLinkLibraries.h"
#include "CliError.h"
#include "KeepCommand.h"
#include "Message.h"
#include "ServiceFolder.h"
#include "Utf.h"
#include "platform/UserFolders.h"

// After the camera's headers, whose names some of its macros would take.
#include <windows.h>

namespace zrctl {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kServiceName[] = L"ZR-VT300DLC-Keeper";
// How long the manager is told a start or a stop may take: a round's
// exchange in progress finishes first.
constexpr DWORD kPendingWaitMs = 30000;

std::mutex g_statusMutex;
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
SERVICE_STATUS g_status{};
// The keeper's own stop and reload flags (KeepRequest::stop, reload).
std::atomic<bool> g_stop{false};
std::atomic<bool> g_reload{false};

// What the service's thread runs and gives back.
struct ServiceRun {
    KeepRequest request;
    std::ostream* out = nullptr;
    int exit = 0;
};
ServiceRun* g_run = nullptr;

void SetState(DWORD state, int exit = 0) {
    std::lock_guard lock(g_statusMutex);
    if (!g_statusHandle)
        return;
    g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    g_status.dwCurrentState = state;
    g_status.dwControlsAccepted =
        state == SERVICE_RUNNING
            ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_PARAMCHANGE
            : 0;
    const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
    g_status.dwCheckPoint = pending ? g_status.dwCheckPoint + 1 : 0;
    g_status.dwWaitHint = pending ? kPendingWaitMs : 0;
    g_status.dwWin32ExitCode = exit == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    g_status.dwServiceSpecificExitCode = static_cast<DWORD>(exit);
    SetServiceStatus(g_statusHandle, &g_status);
}

DWORD WINAPI OnControl(DWORD control, DWORD, void*, void*) {
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        SetState(SERVICE_STOP_PENDING);
        g_stop = true;
        return NO_ERROR;
    case SERVICE_CONTROL_PARAMCHANGE:
        g_reload = true;
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

std::string Utf8(const fs::path& path) {
    return zr::win32::Narrow(path.wstring());
}

// The service has no console: what the keeper says goes to this file. Its
// lines go through std::cerr, which flushes each; a service's stderr is no
// stream the C library could reopen.
void SayInto(const fs::path& log) {
    static std::filebuf file;
    if (file.open(log, std::ios::out | std::ios::app)) {
        std::cerr.rdbuf(&file);
        std::cerr.clear();
    }
}

void RefuseIfOthersCanChange(const std::string& what, const std::string& path) {
    if (std::string who = service::WhoElseCanChange(zr::win32::Widen(path)); !who.empty())
        throw FileError(path, what + " can be changed by " + who +
                                  ", and the service runs as SYSTEM; let only "
                                  "Administrators change it");
}

// The service's own checks of a plan, at its start and at each re-read:
// only Administrators may change what it reads, and a Camera Link library
// comes from the Camera Link folders or the install folder, by its full
// path, so that no other folder's file of its name is loaded.
void VetPlan(const std::string& stationsFile, std::vector<zr::Station>& stations) {
    RefuseIfOthersCanChange("the stations file", stationsFile);
    std::vector<std::string> folders = zr::CameraLinkLibraryFolders();
    folders.push_back(zr::platform::ProgramFolder());
    for (zr::Station& s : stations) {
        RefuseIfOthersCanChange("the golden file of station " + s.name, s.golden);
        if (s.clLibrary.empty())
            continue;
        const std::string library = zr::FindCameraLinkLibrary(s.clLibrary);
        if (!service::IsIn(zr::win32::Widen(library), folders)) {
            std::string listed;
            for (const std::string& f : folders)
                listed += (listed.empty() ? "" : ", ") + f;
            throw UsageError(stationsFile + ":" + std::to_string(s.line) + ": station " + s.name +
                             ": cl-lib = " + s.clLibrary +
                             ": the service loads Camera Link libraries only from " + listed);
        }
        RefuseIfOthersCanChange("the Camera Link library of station " + s.name, library);
        s.clLibrary = library;
    }
}

int KeepAsService(KeepRequest request, std::ostream& out) {
    const fs::path folder = service::KeeperFolder();
    if (folder.empty())
        throw FileError("the program data folder (FOLDERID_ProgramData) is unknown");
    if (std::string error = service::ProtectFolder(folder); !error.empty())
        throw FileError(Utf8(folder), error);
    SayInto(folder / L"keeper.log");
    std::error_code error;
    fs::create_directories(folder / L"metrics", error);
    request.stationsFile = Utf8(folder / L"stations.ini");
    request.stateDir = Utf8(folder / L"state");
    request.connection.reportPath = Utf8(folder / L"report.jsonl");
    request.metricsPath = Utf8(folder / L"metrics" / L"zr-vt300dlc.prom");
    request.stop = &g_stop;
    request.reload = &g_reload;
    request.vetPlan = [file = request.stationsFile](std::vector<zr::Station>& stations) {
        VetPlan(file, stations);
    };
    return RunKeep(request, out);
}

void WINAPI ServiceMain(DWORD, LPWSTR*) {
    g_statusHandle = RegisterServiceCtrlHandlerExW(kServiceName, OnControl, nullptr);
    if (!g_statusHandle) {
        g_run->exit = static_cast<int>(ExitCode::CameraFailure);
        return;
    }
    SetState(SERVICE_START_PENDING);
    try {
        g_run->exit = KeepAsService(g_run->request, *g_run->out);
    } catch (const CliError& e) {
        Tell(e.what());
        g_run->exit = static_cast<int>(e.Code());
    } catch (const std::exception& e) {
        // The manager must hear that the service stopped, whatever ended it.
        Tell(e.what());
        g_run->exit = static_cast<int>(ExitCode::CameraFailure);
    }
    SetState(SERVICE_STOPPED, g_run->exit);
}

} // namespace

int RunKeepService(const KeepRequest& request, std::ostream& out) {
    ServiceRun run{request, &out};
    g_run = &run;
    SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(kServiceName), ServiceMain},
                                    {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT)
            throw UsageError("keep --service runs only when the service control manager starts "
                             "it (net start ZR-VT300DLC-Keeper); from a console run keep with "
                             "--stations");
        throw CameraError("the service control manager refused the service: " +
                          std::to_string(error));
    }
    return run.exit;
}

// The manager learns that the checks passed; it has no reloading state.
void NotifyReady() {
    SetState(SERVICE_RUNNING);
}
void NotifyReloading() {}
void NotifyStopping() {
    SetState(SERVICE_STOP_PENDING);
}

bool StreamIsJournal(const char*, int) {
    return false;
}

bool StderrIsJournal() {
    return false;
}

bool SendToJournal(const std::vector<std::pair<std::string, std::string>>&) {
    return false;
}

// Windows has no SIGHUP: the service's paramchange sets the keeper's own
// reload flag.
ReloadSignal::ReloadSignal(std::atomic<bool>&) {}
ReloadSignal::~ReloadSignal() = default;

} // namespace zrctl
