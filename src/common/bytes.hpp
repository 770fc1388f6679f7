// Bounds-checked reading and writing of wire bytes. Application payloads are little-endian,
// the session layer big-endian. Reading past the end never touches memory: the reader marks
// itself failed and returns zeros, so a decoder checks `ok()` once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

class ByteReader {
public:
    explicit ByteReader(ByteSpan data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
    bool ok() const { return ok_; }

    void seek(std::size_t pos) {
        if (pos > data_.size()) {
            ok_ = false;
            pos_ = data_.size();
        } else {
            pos_ = pos;
        }
    }
    void skip(std::size_t n) { seek(n > remaining() ? data_.size() + 1 : pos_ + n); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(le<1>()); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(le<2>()); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(le<4>()); }
    std::uint64_t u64() { return le<8>(); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32() {
        std::uint32_t b = u32();
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    }
    std::uint16_t u16be() { return static_cast<std::uint16_t>(be<2>()); }
    std::uint32_t u32be() { return static_cast<std::uint32_t>(be<4>()); }

    /// A fixed-size text field: the bytes up to the first NUL, or all of them when none.
    std::string fixed_string(std::size_t n) {
        ByteSpan b = bytes(n);
        std::size_t len = 0;
        while (len < b.size() && b[len] != 0) ++len;
        return std::string(reinterpret_cast<const char*>(b.data()), len);
    }
    /// A NUL-terminated text; without a terminator, the rest of the data (and ok() stays true).
    std::string c_string() {
        std::size_t start = pos_, end = pos_;
        while (end < data_.size() && data_[end] != 0) ++end;
        pos_ = end < data_.size() ? end + 1 : end;
        return std::string(reinterpret_cast<const char*>(data_.data() + start), end - start);
    }
    /// n bytes, or an empty span (and failed) when fewer remain.
    ByteSpan bytes(std::size_t n) {
        if (n > remaining()) {
            ok_ = false;
            pos_ = data_.size();
            return {};
        }
        ByteSpan out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }

private:
    template <int N>
    std::uint64_t le() {
        if (remaining() < N) {
            ok_ = false;
            pos_ = data_.size();
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = N - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
        pos_ += N;
        return v;
    }
    template <int N>
    std::uint64_t be() {
        if (remaining() < N) {
            ok_ = false;
            pos_ = data_.size();
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < N; ++i) v = (v << 8) | data_[pos_ + i];
        pos_ += N;
        return v;
    }

    ByteSpan data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { out_.reserve(reserve); }

    ByteWriter& u8(std::uint8_t v) {
        out_.push_back(v);
        return *this;
    }
    ByteWriter& u16(std::uint16_t v) { return le(v, 2); }
    ByteWriter& u32(std::uint32_t v) { return le(v, 4); }
    ByteWriter& u64(std::uint64_t v) { return le(v, 8); }
    ByteWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    ByteWriter& i64(std::int64_t v) { return u64(static_cast<std::uint64_t>(v)); }
    ByteWriter& f32(float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, 4);
        return u32(b);
    }
    ByteWriter& u16be(std::uint16_t v) { return be(v, 2); }
    ByteWriter& u32be(std::uint32_t v) { return be(v, 4); }
    ByteWriter& bytes(ByteSpan b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& zeros(std::size_t n) {
        out_.insert(out_.end(), n, 0);
        return *this;
    }
    /// Text cut to n bytes and NUL-padded to exactly n bytes (no terminator when it fills n).
    ByteWriter& fixed_string(std::string_view s, std::size_t n) {
        std::size_t len = s.size() < n ? s.size() : n;
        out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(len));
        return zeros(n - len);
    }
    /// Text followed by one NUL.
    ByteWriter& c_string(std::string_view s) {
        out_.insert(out_.end(), s.begin(), s.end());
        return u8(0);
    }

    std::size_t size() const { return out_.size(); }
    const Bytes& data() const { return out_; }
    Bytes take() { return std::move(out_); }

private:
    ByteWriter& le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    ByteWriter& be(std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes out_;
};

}  // namespace ov
