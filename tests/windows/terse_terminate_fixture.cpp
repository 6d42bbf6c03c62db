// Ends the way its argument says, so that the test can read what the terse
// terminate handler prints: "throw" lets a std::runtime_error escape, "int"
// an int, "terminate" calls std::terminate with no exception in flight.
#include <cstring>
#include <exception>
#include <stdexcept>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "throw") == 0) throw std::runtime_error("boom 붐");
  if (argc == 2 && std::strcmp(argv[1], "int") == 0) throw 7;
  if (argc == 2 && std::strcmp(argv[1], "terminate") == 0) std::terminate();
  return 0;
}
