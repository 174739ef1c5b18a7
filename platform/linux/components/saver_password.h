// The screen saver password, kept as a salted slow hash in the registry file, never in clear.
#pragma once

#include <string>

namespace standin {

inline constexpr const char* SaverPasswordKey = "HKEY_CURRENT_USER\\Control Panel\\Desktop";
inline constexpr const char* SaverPasswordValue = "ScreenSavePasswordHash";

// Whether a password is stored at all; without one only an empty entry matches.
bool SaverPasswordStored();
bool SaverPasswordMatches(const std::string& typed);
// Stores `password` (an empty one removes the protection). False, with the reason, leaves
// the stored password as it was.
bool StoreSaverPassword(const std::string& password, std::string& error);

}  // namespace standin
