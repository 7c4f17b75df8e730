#pragma once

// An HTML page kept in a file, with tags written as "<!NAME>" that the program replaces by
// text before it sends or writes the page.
//
// Usual use: construct from the path, call Replace once per tag, take GetText. A template is
// loaded afresh for every use; nothing is cached. A missing or unreadable file is logged
// ("Error opening file %s") and leaves an empty text, so Replace finds nothing and GetText
// gives "".
//
// A template belongs to the thread that made it; it holds no lock.

#include <cstdint>
#include <string>

class MLTemplate {
  public:
    // Remembers the path and loads the file.
    explicit MLTemplate(const std::string& fileName);
    virtual ~MLTemplate();

    // Reads the file into the raw text (CR LF line ends become LF) and makes the working text
    // a copy of it. Returns 0, or -1 when the file cannot be opened (the raw text is then
    // empty and the working text is left as it was).
    int Load(const std::string& path);

    // Replaces every occurrence of tag in the working text by value; text inserted by a
    // replacement is not searched again. Tags match exactly. Returns the count; an empty tag
    // replaces nothing.
    int Replace(const std::string& tag, const std::string& value);

    // Replaces every stretch from startTag through the next endTag after it (both included)
    // by value. Returns the count; stops at a start tag without an end tag after it.
    int ReplaceSpan(const std::string& startTag, const std::string& endTag,
                    const std::string& value);

    // A copy of the working text.
    std::string GetText() const;

    // Loads the file again when its modification time differs from the one last loaded. A
    // file whose time cannot be read is logged ("Unable to stat %s") and counts as changed.
    void ReloadIfChanged();

    // ReloadIfChanged, then the working text becomes the raw text again.
    void Reset();

    // Replaces "<!ERRORTAG>" by "<H1>message</H1>".
    void SetError(const std::string& message);

  private:
    std::string rawText_;
    int64_t fileTime_ = 0;
    std::string workingText_;
    std::string fileName_;
};
