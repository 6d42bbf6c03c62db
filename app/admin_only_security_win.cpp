/*
 * Builds a self-relative security descriptor byte by byte: ntAuthoritySid lays out each SID, each
 * ACE is its header, access mask and SID appended in turn, and the ACL header records their total
 * size and count. The descriptor header comes first, with only its Dacl offset set, so no owner,
 * group or SACL is stored.
 */
#include "app/admin_only_security_win.h"

#include <cstring>

#include "sysbind/win32.h"

namespace app {

namespace {

// A well-known SID of the NT authority (5): revision 1 and its sub-authorities.
std::vector<unsigned char> ntAuthoritySid(std::initializer_list<DWORD> subAuthorities) {
  // After the revision and the sub-authority count come six identifier-authority bytes, most
  // significant first; two sub-authorities make 8 + 2 × 4 = 16 bytes.
  std::vector<unsigned char> sid = {1, static_cast<unsigned char>(subAuthorities.size()), 0, 0, 0, 0, 0, 5};
  for (DWORD sub : subAuthorities) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&sub);  // little-endian, as the system stores it
    sid.insert(sid.end(), bytes, bytes + sizeof sub);
  }
  return sid;
}

// Appends a structure's bytes.
template <typename T>
void append(std::vector<unsigned char>& out, const T& value) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

}  // namespace

std::vector<unsigned char> AdministratorsOnlyDescriptor() {
  const std::vector<unsigned char> sids[] = {ntAuthoritySid({SECURITY_LOCAL_SYSTEM_RID}),
                                             ntAuthoritySid({SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS})};
  // The ACEs: header and mask, then the SID where ACCESS_ALLOWED_ACE's SidStart lies.
  std::vector<unsigned char> aces;
  for (const std::vector<unsigned char>& sid : sids) {
    ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                      static_cast<WORD>(sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) + sid.size())};
    append(aces, header);
    append(aces, ACCESS_MASK{FILE_ALL_ACCESS});
    aces.insert(aces.end(), sid.begin(), sid.end());
  }
  // AclSize spans the ACL header and every ACE; AceCount is one per SID.
  ACL acl{ACL_REVISION, 0, static_cast<WORD>(sizeof(ACL) + aces.size()), static_cast<WORD>(std::size(sids)), 0};
  SECURITY_DESCRIPTOR_RELATIVE descriptor{};
  descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
  descriptor.Control = SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_PROTECTED;
  // The ACL is appended right after this header.
  descriptor.Dacl = sizeof descriptor;
  std::vector<unsigned char> out;
  append(out, descriptor);
  append(out, acl);
  out.insert(out.end(), aces.begin(), aces.end());
  return out;
}

}  // namespace app
