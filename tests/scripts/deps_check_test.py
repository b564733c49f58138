#!/usr/bin/env python3
"""scripts/deps-check on a tree built once, as scripts/test and CI build it:
a one-file CMake project whose only system header comes from
librapidxml-dev. With a package list that lacks librapidxml-dev the check
names the header and its package and answers 1; with scripts/deps's own
list it answers 0.

Usage: deps_check_test.py SOURCES"""
import os
import subprocess
import sys
import tempfile

HEADER = "/usr/include/rapidxml/rapidxml.hpp"
PACKAGE = "librapidxml-dev"


def run(command, cwd=None):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True)


def main():
    sources = sys.argv[1]
    check = os.path.join(sources, "scripts", "deps-check")
    listed = run(["bash", os.path.join(sources, "scripts", "deps"), "--list"]).stdout.split()
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        project, build = os.path.join(folder, "project"), os.path.join(folder, "build")
        os.mkdir(project)
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.16)\nproject(one CXX)\nadd_executable(one main.cpp)\n")
        with open(os.path.join(project, "main.cpp"), "w") as f:
            f.write("#include <rapidxml/rapidxml.hpp>\nint main() { return 0; }\n")
        for step in (["cmake", "-S", project, "-B", build, "-G", "Unix Makefiles"],
                     ["cmake", "--build", build]):
            done = run(step)
            if done.returncode != 0:
                print(done.stdout + done.stderr)
                print("deps_check_test: " + " ".join(step) + " failed")
                return 1
        lacking = os.path.join(folder, "lacking.txt")
        with open(lacking, "w") as f:
            f.write("\n".join(p for p in listed if p != PACKAGE) + "\n")
        cases = [("the list without " + PACKAGE, [lacking], 1,
                  f"scripts/deps-check: {HEADER} (a compile) comes from {PACKAGE}, "
                  "which scripts/deps does not install\n"),
                 ("scripts/deps's list", [], 0, "")]
        for name, extra, status, output in cases:
            done = run([sys.executable, check, build] + extra)
            if done.returncode != status or done.stdout != output:
                failures.append(f"{name}: answered {done.returncode} (expected {status}), printed\n"
                                f"{done.stdout}{done.stderr}expected\n{output}")
    for failure in failures:
        print("deps_check_test: " + failure)
    print(f"{2 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
