#pragma once

// Whether this process runs elevated (as an administrator past the consent
// prompt). False where the system cannot tell: Windows XP has no elevation.
bool RunsElevated();
