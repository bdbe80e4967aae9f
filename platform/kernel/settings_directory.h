// The settings directory's name alone, for checks too frequent to afford creating it each time.
#pragma once

#include <string>

// What KxSettingsDirectory returns, without making sure that the directory exists.
std::string KxSettingsDirectoryName();
