#include "platform/keys.h"

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

// The Linux console sends F1-F5 as "ESC [ [" and one letter.
bool linux_function_key(const std::string& seq) {
    return seq.size() >= 3 && seq[1] == '[' && seq[2] == '[';
}

// The key of a complete CSI ("ESC [") or SS3 ("ESC O") sequence. Terminals differ in which
// of the two forms they send for cursor keys, so both are taken.
int decode_sequence(const std::string& seq) {
    if (seq.size() < 3 || linux_function_key(seq)) return kKeyUnknown;
    char final = seq.back();
    switch (final) {
        case 'A':
            return kKeyUp;
        case 'B':
            return kKeyDown;
        case 'C':
            return kKeyRight;
        case 'D':
            return kKeyLeft;
        case 'H':
            return kKeyHome;
        case 'F':
            return kKeyEnd;
        default:
            break;
    }
    if (seq[1] == '[' && final == '~') {
        std::string num = seq.substr(2, seq.size() - 3);
        if (auto semi = num.find(';'); semi != std::string::npos) num.resize(semi);
        if (num == "1" || num == "7") return kKeyHome;
        if (num == "4" || num == "8") return kKeyEnd;
        if (num == "3") return kKeyDelete;
    }
    return kKeyUnknown;
}

bool sequence_complete(const std::string& seq) {
    if (seq.size() < 3) return false;
    auto last = static_cast<unsigned char>(seq.back());
    if (seq[1] == 'O') return true;
    if (linux_function_key(seq)) return seq.size() == 4;
    return last >= 0x40 && last <= 0x7E;
}

// A typed character as a key: its byte in ASCII, else in code page 437, else '?'.
int char_key(std::optional<char32_t> cp) {
    if (!cp) return '?';
    if (*cp < 0x80) return static_cast<int>(*cp);
    auto b = unicode_to_cp437(*cp);
    return b ? *b : '?';
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte, long now_ms) {
    if (!seq_.empty()) {
        if (seq_.size() == 1 && byte != '[' && byte != 'O') {
            // ESC followed by an ordinary key: the Escape key, then that key.
            seq_.clear();
            keys_.push_back(kEsc);
        } else {
            seq_ += static_cast<char>(byte);
            if (sequence_complete(seq_))
                finish_sequence();
            else if (seq_.size() > 16)
                seq_.clear();  // no terminal sends this: drop it
            return;
        }
    }
    if (byte == kEsc) {
        utf8_.clear();
        seq_.assign(1, static_cast<char>(kEsc));
        seq_start_ = now_ms;
        return;
    }
    feed_utf8(byte);
}

void KeyDecoder::feed_utf8(std::uint8_t byte) {
    utf8_ += static_cast<char>(byte);
    std::size_t end = 0;
    bool cut = false;
    auto cp = next_code_point(utf8_, &end, &cut);
    if (cut) return;
    if (!cp && utf8_.size() > 1 && (byte & 0xC0) != 0x80) {
        // A broken sequence stands for one unknown character; the byte begins anew.
        keys_.push_back('?');
        utf8_.assign(1, static_cast<char>(byte));
        cp = next_code_point(utf8_, &end, &cut);
        if (cut) return;
    }
    utf8_.clear();
    keys_.push_back(char_key(cp));
}

void KeyDecoder::finish_sequence() {
    int key = decode_sequence(seq_);
    seq_.clear();
    if (key != kKeyUnknown) keys_.push_back(key);
}

void KeyDecoder::tick(long now_ms) {
    if (seq_.size() == 1 && now_ms - seq_start_ >= kEscTimeoutMs) {
        seq_.clear();
        keys_.push_back(kEsc);
    } else if (!seq_.empty() && now_ms - seq_start_ >= kEscTimeoutMs * 4) {
        seq_.clear();  // a sequence cut short on the line
    }
}

long KeyDecoder::pending_timeout(long now_ms) const {
    if (seq_.empty()) return -1;
    long limit = seq_.size() == 1 ? kEscTimeoutMs : kEscTimeoutMs * 4;
    long left = seq_start_ + limit - now_ms;
    return left < 0 ? 0 : left;
}

int KeyDecoder::pop_key() {
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace platform
