/*
 * Runs openssl on a key, a signature and a file, and turns the exit status into a verdict with a
 * reason. An earlier check that fails leaves the verdict false and openssl unstarted.
 */
#include "platform/signaturecheck.h"

#include <unistd.h>

#include "platform/processpipeline.h"
#include "platform/runprogram.h"

bool VerifyDetachedSignature(const std::string& publicKeyPath, const std::string& filePath,
                             const std::string& signaturePath, std::string* why) {
    std::string reason;
    bool valid = false;
    const std::string tool = FindProgramOnPath("openssl");
    if (tool.empty()) {
        reason = "the openssl tool was not found";
    } else if (access(publicKeyPath.c_str(), R_OK) != 0) {
        // Tested beforehand so that an unreadable key is not reported as a mismatch.
        reason = "the public key " + publicKeyPath + " cannot be read";
    } else {
        int startError = 0;
        int status = RunProgram({tool, "dgst", "-sha256", "-verify", publicKeyPath, "-signature",
                                 signaturePath, filePath},
                                &startError);
        valid = status == 0;
        if (status < 0) {
            reason = "openssl could not be run (error " + std::to_string(startError) + ")";
        } else if (status != 0) {
            reason = "the signature does not match the public key";
        }
    }
    // After success the reason is empty, which clears old text in *why.
    if (why != nullptr) *why = reason;
    return valid;
}
