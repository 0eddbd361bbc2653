#pragma once
// Receiver of a transfer's progress in one direction (a request's
// downloadProgressDelegate or uploadProgressDelegate). Called on the main
// loop; both methods are optional.
#include <cstdint>
#include <optional>

class OstraProgressDelegate {
public:
    virtual ~OstraProgressDelegate() = default;
    // Fraction of the body moved so far, 0 to 1 (0 while the total is unknown).
    virtual void setProgress(float progress) { (void)progress; }
    // Bytes of the body moved so far and the total when the other side told it.
    virtual void setTransferredBytes(uint64_t bytes, std::optional<uint64_t> totalBytes) {
        (void)bytes, (void)totalBytes;
    }
};
