/*
 * Gives a test its own working directory and runs a program as a child process, collecting its
 * output. The directory object changes the working directory of the whole process, and a child
 * started meanwhile inherits it, so files written through the object are found by the program
 * under relative names. Output passes through temporary files that are read back once the child
 * has ended.
 */
#include "support/testdir.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TempDir::TempDir() {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) throw std::runtime_error("getcwd");
    old_ = cwd;
    // mkdtemp fills in the X's in place, so this must be a writable array.
    char tmpl[] = "/tmp/quolve-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    if (chdir(dir_.c_str()) != 0) throw std::runtime_error("chdir");
}

TempDir::~TempDir() {
    // Leaves the directory before it is removed.
    if (chdir(old_.c_str()) != 0) perror("chdir");
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) perror("rm");
}

void TempDir::write(const std::string& name, const std::string& content) const {
    std::ofstream f(dir_ + "/" + name, std::ios::binary);
    f << content;
}

// A file that cannot be opened yields an empty string, just like an empty one; exists() tells them
// apart.
std::string TempDir::read(const std::string& name) const {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool TempDir::exists(const std::string& name) const {
    struct stat st;
    return stat((dir_ + "/" + name).c_str(), &st) == 0;
}

static std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds) {
    RunResult r;
    char outName[] = "/tmp/quolve-out-XXXXXX";
    char errName[] = "/tmp/quolve-err-XXXXXX";
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    // The caller then sees the initial status of -1.
    if (outFd < 0 || errFd < 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // A pending alarm survives execv, so the limit applies to the program itself.
        alarm(static_cast<unsigned>(timeoutSeconds));
        execv(program.c_str(), argv.data());
        // Reached only if execv fails; _exit skips flushing stdio buffers copied from the parent.
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // Death by SIGSEGV (11), for example, gives 139.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    close(outFd);
    close(errFd);
    r.out = slurp(outName);
    r.err = slurp(errName);
    // Say why, so that a hang is not read as a wrong status.
    if (WIFSIGNALED(st) && WTERMSIG(st) == SIGALRM)
        r.err += "runProgram: " + program + " did not end within " + std::to_string(timeoutSeconds) + " s\n";
    unlink(outName);
    unlink(errName);
    return r;
}
