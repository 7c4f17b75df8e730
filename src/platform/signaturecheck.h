#pragma once

// Checking a detached signature of a file against a public key, with the openssl tool of the
// system ("openssl dgst -sha256 -verify <key> -signature <signature> <file>"): an RSA or EC
// key in PEM form, a SHA-256 signature in binary form (as "openssl dgst -sha256 -sign" makes
// it). The tool is looked up in the absolute folders of PATH only and started without a shell.
// Any thread; blocks until the tool ends.

#include <string>

// True only when the tool was found, ran, and reported the signature valid. Otherwise false
// with the reason in *why (when given).
bool VerifyDetachedSignature(const std::string& publicKeyPath, const std::string& filePath,
                             const std::string& signaturePath, std::string* why);
