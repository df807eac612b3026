#include "run.hpp"

int main() {
    ov::run();
}
