// Test helpers: a private working directory with fixture files, and running the real program.
#ifndef QUOLVE_TESTS_TESTDIR_H
#define QUOLVE_TESTS_TESTDIR_H

#include <string>
#include <vector>

// Creates a fresh temporary directory and makes it the working directory; the destructor
// changes back and removes it. The world reads its input files from the working directory.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir_; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;  // whole file, binary
    bool exists(const std::string& name) const;
private:
    std::string dir_, old_;
};

struct RunResult {
    int status = -1;        // exit status, or 128 + signal number
    std::string out, err;
};

// Runs program with args in the current working directory, stdin from /dev/null. A program still
// running after timeoutSeconds is ended by SIGALRM (status 142), with a line saying so on err.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     int timeoutSeconds = 60);

#endif
