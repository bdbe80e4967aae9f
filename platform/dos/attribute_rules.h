// The DOS attributes of a host file, shared by attribute queries and directory searches.
#pragma once

#include <sys/stat.h>

#include <string>

// `name` is the entry's own name (its leading dot makes it hidden); `st` its stat.
unsigned KxAttributesOf(const std::string& host, const std::string& name, const struct stat& st);
