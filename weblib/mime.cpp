#include "weblib/mime.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/runprogram.h"
#include "weblib/logger.h"
#include "weblib/misc.h"

namespace {

// Longest line read at once; longer lines arrive in pieces.
const size_t kLineLimit = 16383;
// Deeper nesting of multipart levels is read as plain content.
const size_t kNestingLimit = 32;
const char kDecoderProgram[] = "uudeview";

enum class Encoding { kNone, kSevenBit, kQuotedPrintable, kBase64 };

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsBlankLine(const std::string& line) { return line == "\r\n" || line == "\n"; }

// The quoted value after the parameter name: from behind the first double quote up to the
// next one; "" when the parameter is missing or not quoted.
std::string QuotedParameter(const std::string& header, const char* name) {
    size_t at = header.find(name);
    if (at == std::string::npos) return std::string();
    size_t open = header.find('"', at + std::strlen(name));
    if (open == std::string::npos) return std::string();
    size_t close = header.find('"', open + 1);
    if (close == std::string::npos) return std::string();
    return header.substr(open + 1, close - open - 1);
}

// The part name reduced to a file name of the working folder, or "" when it is unsafe.
std::string SafePartName(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string::npos) {
        return std::string();
    }
    return base;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodeQuotedPrintable(const std::string& line) {
    std::string bytes;
    bytes.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '=') {
            bytes += line[i];
            continue;
        }
        if (line.compare(i + 1, std::string::npos, "\n") == 0 ||
            line.compare(i + 1, std::string::npos, "\r\n") == 0) {
            break;  // soft line break
        }
        int high = i + 2 < line.size() ? HexValue(line[i + 1]) : -1;
        int low = high >= 0 ? HexValue(line[i + 2]) : -1;
        if (low >= 0) {
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += '=';
        }
    }
    return bytes;
}

// Lines of the mail file, bytes as they are (line ends and NUL bytes kept), with one line of
// look-ahead that can be given back.
class LineReader {
  public:
    explicit LineReader(FILE* file) : file_(file) {}

    bool Next(std::string& line) {
        if (hasPending_) {
            line.swap(pending_);
            hasPending_ = false;
            return true;
        }
        line.clear();
        int c;
        while (line.size() < kLineLimit && (c = std::getc(file_)) != EOF) {
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
        return !line.empty();
    }
    void GiveBack(std::string& line) {
        pending_.swap(line);
        hasPending_ = true;
    }
    void DropRest() {
        hasPending_ = false;
        while (std::getc(file_) != EOF) {
        }
    }

  private:
    FILE* file_;
    std::string pending_;
    bool hasPending_ = false;
};

// One part's output file, created new on its first line.
class PartFile {
  public:
    ~PartFile() { Close(); }

    // Writes bytes into the file named name; false when the file cannot be made.
    bool Write(const std::string& name, const std::string& bytes,
               std::vector<std::string>& written) {
        if (fd_ < 0 && !failed_) {
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd_ < 0) {
                LogError("Unable to open %s\nerrno = %d", name.c_str(), errno);
                failed_ = true;
            } else {
                written.push_back(name);
            }
        }
        if (fd_ < 0) return false;
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t count = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                LogError("Unable to write %s\nerrno = %d", name.c_str(), errno);
                Close();
                failed_ = true;
                return false;
            }
            done += static_cast<size_t>(count);
        }
        return true;
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    bool failed_ = false;
};

class MimeDecoder {
  public:
    MimeDecoder(const std::string& path, FILE* file, std::string& sender)
        : path_(path), reader_(file), sender_(sender) {}

    std::vector<std::string> Run() {
        DecodeEntity();
        return written_;
    }

  private:
    // One entity: its header lines, then its body up to the line that starts the next part
    // of the level around it (given back to that level) or up to the end of the file.
    void DecodeEntity() {
        Encoding encoding = Encoding::kNone;
        std::string name;
        bool ownsBoundary = false;
        std::string line;
        while (reader_.Next(line) && !IsBlankLine(line)) {
            if (StartsWithNoCase(line, "From:")) {
                sender_ = WithoutLineEnd(line.substr(5));
            } else if (StartsWithNoCase(line, "Content-Type:")) {
                std::string header = ReadFoldedHeader(line);
                name = QuotedParameter(header, "filename=");
                if (name.empty()) name = QuotedParameter(header, "name=");
                std::string boundary = QuotedParameter(header, "boundary=");
                if (!boundary.empty() && !ownsBoundary) {
                    if (boundaries_.size() < kNestingLimit) {
                        boundaries_.push_back("--" + boundary);
                        ownsBoundary = true;
                    } else {
                        LogWarning("MIME levels nested too deeply in %s", path_.c_str());
                    }
                }
            } else if (StartsWithNoCase(line, "Content-Transfer-Encoding:")) {
                std::string lower = ToLowerCopy(line);
                if (lower.find("quoted-printable") != std::string::npos) {
                    encoding = Encoding::kQuotedPrintable;
                } else if (lower.find("7bit") != std::string::npos) {
                    encoding = Encoding::kSevenBit;
                } else if (lower.find("base64") != std::string::npos) {
                    encoding = Encoding::kBase64;
                } else {
                    encoding = Encoding::kNone;
                }
            }
        }

        std::string fileName;
        if (!name.empty()) {
            fileName = SafePartName(name);
            if (fileName.empty()) {
                LogError("Refused part name \"%s\" in %s", name.c_str(), path_.c_str());
                encoding = Encoding::kNone;
            }
        } else {
            encoding = Encoding::kNone;  // a part without a name writes nothing
        }

        PartFile file;
        while (reader_.Next(line)) {
            if (boundaries_.empty()) continue;
            const std::string& boundary = boundaries_.back();
            if (StartsWithNoCase(line, boundary + "--")) {
                if (!ownsBoundary) {
                    reader_.GiveBack(line);
                    return;
                }
                boundaries_.pop_back();
                ownsBoundary = false;
                continue;
            }
            if (StartsWith(line, boundary)) {
                if (!ownsBoundary) {
                    reader_.GiveBack(line);
                    return;
                }
                file.Close();
                DecodeEntity();
                continue;
            }
            switch (encoding) {
                case Encoding::kNone:
                    break;
                case Encoding::kSevenBit:
                    file.Write(fileName, line, written_);
                    break;
                case Encoding::kQuotedPrintable:
                    file.Write(fileName, DecodeQuotedPrintable(line), written_);
                    break;
                case Encoding::kBase64:
                    if (RunDecoder(fileName)) {
                        written_.push_back(fileName);
                        reader_.DropRest();
                        return;
                    }
                    encoding = Encoding::kNone;
                    break;
            }
        }
    }

    // The header line joined with the lines that follow it while it ends with ";".
    std::string ReadFoldedHeader(const std::string& first) {
        std::string header = WithoutLineEnd(first);
        std::string next;
        while (!header.empty() && header.back() == ';' && reader_.Next(next)) {
            if (IsBlankLine(next)) {
                reader_.GiveBack(next);
                break;
            }
            header += WithoutLineEnd(next);
        }
        return header;
    }

    // Hands the whole mail file to the external decoder; true when it wrote the part's file.
    // The decoder also ends with status 0 when it wrote nothing (it never overwrites an
    // existing file), so the file itself is the proof.
    bool RunDecoder(const std::string& fileName) {
        LogInfo("UUdeviewing %s", path_.c_str());
        bool existed = PathExists(fileName);
        // A path that begins with "-" would be read as an option.
        std::string argument = StartsWith(path_, "-") ? "./" + path_ : path_;
        int status = RunProgram({kDecoderProgram, "-i", "+o", argument});
        if (status != 0 || existed || !PathExists(fileName)) {
            LogError("Unable to decode %s", path_.c_str());
            return false;
        }
        return true;
    }

    const std::string& path_;
    LineReader reader_;
    std::string& sender_;
    // The boundaries of the open multipart levels, each with "--" in front.
    std::vector<std::string> boundaries_;
    std::vector<std::string> written_;
};

}  // namespace

std::vector<std::string> DeMimeFile(const std::string& path, std::string& sender) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        LogError("Unable to open file %s for de-mimeing %d", path.c_str(), errno);
        return {};
    }
    std::vector<std::string> written = MimeDecoder(path, file, sender).Run();
    std::fclose(file);
    return written;
}
