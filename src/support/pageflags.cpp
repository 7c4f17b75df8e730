/*
 * Marks are process-wide atomic flags indexed by page, so repeated marks before a take collapse
 * into one.
 */
#include "support/pageflags.h"

#include <atomic>

namespace {

std::atomic<bool> gDirtyPages[PageFlags::kPageCount];

bool IsPage(int page) { return page > 0 && page < PageFlags::kPageCount; }

}  // namespace

void PageFlags::MarkDirty(int page) {
    if (IsPage(page)) gDirtyPages[page].store(true);
}

// The exchange reads and clears in one step, so no concurrent mark is lost.
bool PageFlags::TakeDirty(int page) { return IsPage(page) && gDirtyPages[page].exchange(false); }

bool PageFlags::IsDirty(int page) { return IsPage(page) && gDirtyPages[page].load(); }
