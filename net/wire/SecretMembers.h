#pragma once
#include <string>
#include <string_view>

namespace wire {

// The members whose values are secrets wherever they travel: the login secret under each name it
// goes by (a guest's login id, social id, mobile number and device id are all its password), the
// one-time password and the account's Guid, which the service takes as proof of the account.
bool IsSecretMember(std::string_view name);

// For a log line: the JSON text with the value of every secret member, at any depth, shown as
// "***" and everything else as it was. Text that is not JSON comes back unchanged.
std::string MaskSecretMembers(std::string_view json);

}  // namespace wire
