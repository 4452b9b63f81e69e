/*
 * Converts a byte string from one iconv encoding to another in a single call. The output buffer
 * grows until iconv has taken every input byte. The local Converter wrapper opens the iconv
 * descriptor and closes it however the conversion ends, including when a TextConversionError is
 * thrown.
 */
#include "platform/legacy_encoding.h"

#include <cerrno>
#include <iconv.h>

namespace nb {

namespace {

class Converter {
public:
    Converter(const std::string& from, const std::string& to) : handle_(::iconv_open(to.c_str(), from.c_str()))
    {
        // iconv_open reports failure as (iconv_t)-1, not as null. Throwing here means no
        // destructor runs on a handle that was never opened.
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::invalid_argument("No conversion from " + from + " to " + to + " on this system");
    }
    ~Converter() { ::iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

} // namespace

std::string convertEncoding(std::string_view bytes, const std::string& from, const std::string& to)
{
    const Converter converter(from, to);
    std::string out;
    // Big5 takes two bytes a character and UTF-8 three: half as much again
    // is usually enough in one go.
    out.resize(bytes.size() + bytes.size() / 2 + 16);
    char* in = const_cast<char*>(bytes.data()); // iconv's signature; it does not write there
    std::size_t inLeft = bytes.size();
    std::size_t used = 0;
    for (;;) {
        // dest is recomputed on every pass because a resize may move the buffer.
        char* dest = out.data() + used;
        std::size_t outLeft = out.size() - used;
        // While inLeft is 0, a null input pointer asks iconv only to write out what ends its shift
        // state. For empty bytes, that is the only call made.
        const std::size_t result = ::iconv(converter.get(), inLeft ? &in : nullptr, &inLeft, &dest, &outLeft);
        used = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        // E2BIG means the output filled up while in and inLeft had already moved past what was
        // converted. Doubling the buffer and looping resumes where iconv stopped.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // On any other error, inLeft counts from the first byte left unconverted. For example, 10
        // bytes with 4 left gives offset 6.
        const std::size_t offset = bytes.size() - inLeft;
        throw TextConversionError("Bytes at offset " + std::to_string(offset) + " are not " + from, offset);
    }
    out.resize(used);
    return out;
}

} // namespace nb
