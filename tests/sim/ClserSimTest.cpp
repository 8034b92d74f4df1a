// Loads the Camera Link serial library the way a host program does and talks to the
// camera inside it through the four entry points.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "OwnPortLocks.h"
#include "ParamTable.h"
#include "SimSettings.h"
#include "WireHelpers.h"

using namespace simtest;

namespace {

using InitFn = int (*)(unsigned int, void**);
using ReadFn = int (*)(void*, char*, unsigned int*, unsigned int);
using WriteFn = int (*)(void*, char*, unsigned int*, unsigned int);
using CloseFn = void (*)(void*);

// Every setting the library reads from the environment in these tests. The fixture unsets all of
// them before and after each test, and once per case in UnusableSettingsMakeInitFail, so one
// test's settings never reach the next init.
constexpr const char* kEnvVars[] = {
    "ZRSIM_VENDOR",        "ZRSIM_MODEL",      "ZRSIM_SERIAL",      "ZRSIM_VERSION",
    "ZRSIM_FACTORY_POLLS", "ZRSIM_IGNORE_ENQ", "ZRSIM_DROP_FRAMES", "ZRSIM_CORRUPT_REPLIES",
    "ZRSIM_NOISE",         "ZRSIM_READ_WAIT",  "ZRSIM_LOG",         "ZRSIM_LOAD",
    "ZRSIM_SAVE",          "ZRSIM_CL_PORTS",   "ZRSIM_LOAD_1",      "ZRSIM_SAVE_1",
};

class ClserSim : public ::testing::Test {
protected:
    // The environment is cleared before the library is loaded. Each test then sets its own
    // variables before calling init. SavesWhenUnloaded unsets ZRSIM_SAVE after init and the save
    // still happens, so settings are taken when the port is opened.
    void SetUp() override {
        ClearEnv();
        lib = dlopen(CLSERSIM_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        init = reinterpret_cast<InitFn>(dlsym(lib, "clSerialInit"));
        read = reinterpret_cast<ReadFn>(dlsym(lib, "clSerialRead"));
        write = reinterpret_cast<WriteFn>(dlsym(lib, "clSerialWrite"));
        close = reinterpret_cast<CloseFn>(dlsym(lib, "clSerialClose"));
        // If any of the four entry points is missing, SetUp fails and the test body does not run.
        ASSERT_TRUE(init && read && write && close);
    }
    void TearDown() override {
        if (lib != nullptr) {
            dlclose(lib);
        }
        ClearEnv();
    }
    static void ClearEnv() {
        for (const char* v : kEnvVars) {
            unsetenv(v);
        }
    }

    // Writes everything; returns the library's result and checks the count written back.
    int Put(void* ref, const Bytes& bytes) {
        std::string buf(bytes.begin(), bytes.end());
        unsigned int n = static_cast<unsigned int>(buf.size());
        // n goes in as the count offered and comes back as the count taken, so a partial write
        // fails the expectation even when rc is 0.
        const int rc = write(ref, buf.data(), &n, 1000);
        EXPECT_EQ(n, buf.size());
        return rc;
    }

    // Asks for n bytes; the time-out is 0 so a short read returns at once.
    Bytes Get(void* ref, unsigned int n, int* rc = nullptr) {
        std::string buf(n, '\0');
        unsigned int got = n;
        // got comes back as the count actually delivered, and the result is cut to it. rc is
        // negative when fewer than n bytes were there, which the short-read checks rely on.
        const int r = read(ref, buf.data(), &got, 0);
        if (rc != nullptr) {
            *rc = r;
        }
        return Bytes(buf.begin(), buf.begin() + got);
    }

    void* lib = nullptr;
    InitFn init = nullptr;
    ReadFn read = nullptr;
    WriteFn write = nullptr;
    CloseFn close = nullptr;
};

// A folder of its own for the settings files of a test.
class SettingsDir {
public:
    SettingsDir() {
        char tmpl[] = "/tmp/clsersim-test-XXXXXX";
        if (mkdtemp(tmpl) != nullptr) {
            path_ = tmpl;
        }
    }
    // Removes the folder together with every file the library saved into it.
    ~SettingsDir() { std::filesystem::remove_all(path_); }
    // Builds the path of a file inside the folder as a string, ready for setenv and the settings
    // helpers.
    std::string operator/(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The black level the camera of a settings file holds.
int BlackLevelIn(const std::string& path) {
    zrsim::CameraModel model;
    // LoadSettingsFile returns error text, which is empty on success. A file that was never saved
    // gives -1, which never matches a real level such as 7 or 40.
    if (!zrsim::LoadSettingsFile(model, path).empty()) {
        return -1;
    }
    return zrsim::CollectSettings(model)[PI_BLACK_LEVEL];
}

} // namespace

TEST_F(ClserSim, StartsFromALoadedFileAndSavesWhenClosed) {
    SettingsDir dir;
    zrsim::CameraModel dump;
    // Common 0x17 set to 40 is what the read below returns as "280000", since 0x28 = 40.
    dump.SetValue(zrsim::Area::Common, 0x17, 40);
    ASSERT_EQ(zrsim::SaveSettingsFile(dump, dir / "dump.zr"), "");
    setenv("ZRSIM_LOAD", (dir / "dump.zr").c_str(), 1);
    setenv("ZRSIM_SAVE", (dir / "after.zr").c_str(), 1);

    void* ref = nullptr;
    ASSERT_EQ(init(0, &ref), 0);
    Put(ref, {kEnq});
    ASSERT_EQ(Get(ref, 1), Bytes{kAck});
    Put(ref, Framed("01FF8117000000"));
    // A read answer is ACK, then STX, six text characters, ETX and two checksum characters: 1 + 1
    // + 6 + 1 + 2 = 11 bytes.
    EXPECT_EQ(Get(ref, 11), Cat({Bytes{kAck}, Framed("280000")}));
    // The host's ACK ends the read, so the next ENQ starts a fresh handshake.
    Put(ref, {kAck});
    Put(ref, {kEnq});
    ASSERT_EQ(Get(ref, 1), Bytes{kAck});
    // Writes 7 to the same register; BlackLevelIn reads it back from the file saved on close.
    Put(ref, Framed("01FF0117070000"));
    ASSERT_EQ(Get(ref, 1), Bytes{kAck});
    EXPECT_FALSE(std::filesystem::exists(dir / "after.zr")) << "saved only when closed";
    close(ref);
    EXPECT_EQ(BlackLevelIn(dir / "after.zr"), 7);
}

// A library without clSerialClose, so the port is never closed: its settings
// are saved when the library is unloaded.
TEST(ClserSimNoClose, SavesWhenUnloaded) {
    SettingsDir dir;
    setenv("ZRSIM_SAVE", (dir / "after.zr").c_str(), 1);
    void* lib = dlopen(CLSERSIM_NOCLOSE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto init = reinterpret_cast<InitFn>(dlsym(lib, "clSerialInit"));
    auto write = reinterpret_cast<WriteFn>(dlsym(lib, "clSerialWrite"));
    void* ref = nullptr;
    ASSERT_EQ(init(0, &ref), 0);
    // Unset after init, yet the save still goes to this path, so the path was taken when the port
    // opened.
    unsetenv("ZRSIM_SAVE");
    // Only writes are made; no reply is ever read, so the save must not depend on the host
    // reading.
    for (const Bytes& bytes : {Bytes{kEnq}, Framed("01FF0117070000")}) {
        std::string buf(bytes.begin(), bytes.end());
        unsigned int n = static_cast<unsigned int>(buf.size());
        ASSERT_EQ(write(ref, buf.data(), &n, 1000), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "after.zr"));
    // Unloading the library with the port still open is what produces the file.
    dlclose(lib);
    EXPECT_EQ(BlackLevelIn(dir / "after.zr"), 7);
}

TEST_F(ClserSim, ExchangeThroughTheFourEntryPoints) {
    setenv("ZRSIM_MODEL", "AB-1", 1);
    setenv("ZRSIM_IGNORE_ENQ", "1", 1);

    // ref starts non-null so the failing init must visibly reset it to nullptr.
    void* ref = reinterpret_cast<void*>(1);
    EXPECT_EQ(init(2, &ref), -10005) << "serial indexes 0 and 1 exist";
    EXPECT_EQ(ref, nullptr);
    ASSERT_EQ(init(0, &ref), 0);
    ASSERT_NE(ref, nullptr);

    EXPECT_EQ(Put(ref, {kEnq}), 0);
    int rc = 0;
    // With a time-out of 0, the ignored ENQ leaves nothing to read: an empty result and a negative
    // code.
    EXPECT_TRUE(Get(ref, 1, &rc).empty()) << "first ENQ is ignored";
    EXPECT_LT(rc, 0);

    EXPECT_EQ(Put(ref, {kEnq}), 0);
    EXPECT_EQ(Get(ref, 1, &rc), Bytes{kAck});
    EXPECT_EQ(rc, 0);

    // INFO 0x08 holds the first two characters of the model name.
    EXPECT_EQ(Put(ref, Framed("01FF9008000000")), 0);
    EXPECT_EQ(Get(ref, 1), Bytes{kAck});
    const Bytes reply = Framed("414200");
    // The reply is 10 bytes. Asking for 4 returns exactly 4 with rc 0, and asking for 20 then
    // returns the remaining 6 with a negative rc.
    EXPECT_EQ(Get(ref, 4, &rc), Bytes(reply.begin(), reply.begin() + 4)) << "partial reads";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Get(ref, 20, &rc), Bytes(reply.begin() + 4, reply.end()));
    EXPECT_LT(rc, 0) << "short read";
    EXPECT_EQ(Put(ref, {kAck}), 0);

    close(ref);
    char enq = static_cast<char>(kEnq);
    unsigned int n = 1;
    EXPECT_LT(write(ref, &enq, &n, 0), 0) << "a closed reference is refused";
    // A refused write reports 0 bytes taken.
    EXPECT_EQ(n, 0u);
}

// Port 1 starts from its own file and saves to its own; port 0 keeps the
// camera's defaults.
TEST_F(ClserSim, EachPortHasItsOwnCameraAndFiles) {
    SettingsDir dir;
    zrsim::CameraModel dump;
    dump.SetValue(zrsim::Area::Common, 0x17, 40);
    ASSERT_EQ(zrsim::SaveSettingsFile(dump, dir / "dump.zr"), "");
    setenv("ZRSIM_LOAD_1", (dir / "dump.zr").c_str(), 1);
    setenv("ZRSIM_SAVE_1", (dir / "after1.zr").c_str(), 1);

    void* refs[2] = {nullptr, nullptr};
    ASSERT_EQ(init(0, &refs[0]), 0);
    ASSERT_EQ(init(1, &refs[1]), 0);
    // Both reads are queued before either answer is collected, so the two answers are checked side
    // by side.
    for (void* ref : refs) {
        Put(ref, {kEnq});
        ASSERT_EQ(Get(ref, 1), Bytes{kAck});
        Put(ref, Framed("01FF8117000000"));
    }
    // Port 0 has no load file, so its register holds the default rather than 40.
    EXPECT_NE(Get(refs[0], 11), Cat({Bytes{kAck}, Framed("280000")}));
    EXPECT_EQ(Get(refs[1], 11), Cat({Bytes{kAck}, Framed("280000")}));
    close(refs[0]);
    close(refs[1]);
    EXPECT_EQ(BlackLevelIn(dir / "after1.zr"), 40);
}

// A port open in one process is refused to another until it is closed; the
// other ports stay free.
TEST_F(ClserSim, APortIsOpenInOneProcessAtATime) {
    void* ref = nullptr;
    ASSERT_EQ(init(0, &ref), 0);
    // The child tries init once. On failure it tries again, and exits with 3 for -10003, 1 for any
    // other failure, and 0 on success. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    const auto tryInChild = [this](unsigned index) {
        const pid_t child = fork();
        if (child == 0) {
            void* other = nullptr;
            _exit(init(index, &other) == 0 ? 0 : (init(index, &other) == -10003 ? 3 : 1));
        }
        int status = 0;
        waitpid(child, &status, 0);
        // -1 means the child did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(tryInChild(0), 3) << "port 0 in use";
    EXPECT_EQ(tryInChild(1), 0);
    void* again = nullptr;
    EXPECT_EQ(init(0, &again), -10003) << "in this process too";
    EXPECT_EQ(again, nullptr);
    close(ref);
    // Once the parent closes port 0, a child can open it.
    EXPECT_EQ(tryInChild(0), 0);
}

TEST_F(ClserSim, UnusableSettingsMakeInitFail) {
    // Each pair alone, on an otherwise empty environment, must make init of port 0 fail and leave
    // the reference null.
    const std::pair<const char*, const char*> cases[] = {
        {"ZRSIM_CL_PORTS", "0"},
        {"ZRSIM_CL_PORTS", "65"},
        {"ZRSIM_SERIAL", "123"},
        {"ZRSIM_IGNORE_ENQ", "two"},
        {"ZRSIM_FACTORY_POLLS", "-3"},
        {"ZRSIM_LOG", "/nonexistent-dir/x.log"},
        {"ZRSIM_LOAD", "/nonexistent-dir/x.zr"},
        {"ZRSIM_SAVE", "/nonexistent-dir/x.zr"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        ClearEnv();
        setenv(name, value, 1);
        void* ref = nullptr;
        EXPECT_NE(init(0, &ref), 0);
        EXPECT_EQ(ref, nullptr);
    }
}

// SavesWhenUnloaded relies on this library still exporting the other three entry points.
TEST(ClserSimNoClose, LacksOnlyClSerialClose) {
    void* lib = dlopen(CLSERSIM_NOCLOSE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_NE(dlsym(lib, "clSerialInit"), nullptr);
    EXPECT_NE(dlsym(lib, "clSerialRead"), nullptr);
    EXPECT_NE(dlsym(lib, "clSerialWrite"), nullptr);
    EXPECT_EQ(dlsym(lib, "clSerialClose"), nullptr);
    dlclose(lib);
}
