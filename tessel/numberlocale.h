// Reads the user's decimal and thousands separators for number texts (util.h).
#pragma once

namespace tessel {

// A toolkit start-up step: sets numberSeparators() from the user's locale
// (LOCALE_SDECIMAL, then LOCALE_STHOUSAND). A separator the system cannot
// give keeps its previous value. Runs on the user-interface thread.
void loadUserNumberSeparators();

}  // namespace tessel
