// The address of the site the page is published at, when the build was given
// one (cmake -DHEKIRA_SITE_URL=https://.../, which `make release SITE_URL=...`
// passes); empty otherwise, and links then name the local server.
#pragma once

#include <string_view>

#ifndef HEKIRA_SITE_URL
#define HEKIRA_SITE_URL ""
#endif

inline constexpr std::string_view BuiltSite = HEKIRA_SITE_URL;
