#pragma once

// The general properties' test of the online results service: fetches the service's name
// list ("http://<host>/namelist", controller/namelistdownload.h) into a temporary folder of
// its own, which is removed afterwards. True when a complete, non-empty list arrived. The
// data folder's name list and the match model's server host are left as they were.
//
// Main thread: blocks for the length of the download and shows its progress.

#include <string>

bool CheckSelkinServer(const std::string& host);
