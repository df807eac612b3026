/*
 * Entry point: hands the whole process to ov::run, which exits itself.
 */
#include "shell/run.hpp"

int main() {
    ov::run();
}
