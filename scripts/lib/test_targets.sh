# Prints the test programs ctest knows in a configured build folder, one per line: the targets a
# sanitizer run has to build (they pull in the modules they load), and nothing else.
# Usage (sourced): test_targets DIR
test_targets() {
  find "$1/tests" -name CTestTestfile.cmake -exec sed -n 's|.*/\([A-Za-z0-9_]*\)\[1\]_include\.cmake.*|\1|p' {} +
}
