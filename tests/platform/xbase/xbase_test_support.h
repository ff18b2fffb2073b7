// Helpers shared by the engine's tests: a temporary folder, field
// definitions, a child process, the number of a thrown engine error.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/xbase/error.h"
#include "platform/xbase/table.h"

namespace xbasetest {

// A folder under /tmp, removed with everything in it.
struct TempDir {
    std::string path;
    TempDir() {
        char t[] = "/tmp/zdxbaseXXXXXX";
        path = ::mkdtemp(t);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline xbase::FieldDef fd(const char* name, xbase::Type t, int w = 0, int d = 0,
                          bool nullable = false) {
    xbase::FieldDef f;
    f.name = name;
    f.type = t;
    f.width = w;
    f.decimals = d;
    f.nullable = nullable;
    return f;
}

// Runs body in a child process; its exit status: 0 done, 1 an error.
inline int inChild(const std::function<void()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        try {
            body();
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// A process of ours driven through a pipe, one line a command: handle runs
// in the child for each line and its answer (done or refused) comes back.
// Made before the test opens anything, it shares no descriptor (nor lock)
// with it; it is killed with the object.
class CommandedChild {
  public:
    explicit CommandedChild(const std::function<bool(const std::string&)>& handle) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(in[1]);
            ::close(out[0]);
            FILE* cmds = ::fdopen(in[0], "r");
            char line[512];
            while (std::fgets(line, sizeof line, cmds)) {
                std::string l(line);
                if (!l.empty() && l.back() == '\n') l.pop_back();
                bool ok = false;
                try {
                    ok = handle(l);
                } catch (...) {
                    ok = false;
                }
                char a = ok ? '1' : '0';
                if (::write(out[1], &a, 1) != 1) break;
            }
            ::_exit(0);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~CommandedChild() {
        ::close(to_);
        ::close(from_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    CommandedChild(const CommandedChild&) = delete;
    CommandedChild& operator=(const CommandedChild&) = delete;
    bool ask(const std::string& line) {
        std::string l = line + "\n";
        char a = 0;
        if (::write(to_, l.data(), l.size()) != ssize_t(l.size()) || ::read(from_, &a, 1) != 1)
            return false;
        return a == '1';
    }

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

// The number of the engine error f throws, 0 when it throws none.
template <class F>
int errorNumber(F&& f) {
    try {
        f();
    } catch (const xbase::Error& e) {
        return e.number();
    }
    return 0;
}

}  // namespace xbasetest
