// The security descriptor of what the elevated program writes for itself
// (the folder and file of its archiver): SYSTEM and Administrators may do
// anything, nobody else anything, and nothing is inherited from the parent
// folder, whose permissions the user may set. A process of the user that
// is not elevated can then neither write, delete, rename nor re-point it.
#pragma once

#include <vector>

namespace app {

// A self-relative descriptor whose protected DACL allows all file access to
// SYSTEM (S-1-5-18) and Administrators (S-1-5-32-544), each inherited by the
// files and folders made inside. The owner is left to the system (the
// elevated token's default, Administrators).
std::vector<unsigned char> AdministratorsOnlyDescriptor();

}  // namespace app
