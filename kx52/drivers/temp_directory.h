// The temp directory KX5TEMP of the program directory: private to the user and to one running copy.
#pragma once

#include <string_view>

// Makes the temp directory (the user's alone, 0700) and takes it for this copy of the program: a
// copy started on another display while this one runs gets a directory of its own (KX5TEMP.2 and
// so on), so the two never share `cmndargs` or `kx5files`. Sets PathSettings' temp directory; false
// when no private directory could be made (the field then names KX5TEMP, whose files will fail).
bool PrepareTempDirectory(std::string_view programDirectory);
