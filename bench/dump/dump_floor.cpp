// The floor for dumping a table as CSV: the table and memo files mapped, the code
// page table, one output buffer written when full. It knows only what a dump of a
// plain FoxPro table needs (C, N, F, D, L and M fields with 4-byte memo pointers)
// and checks nothing, so no real converter can be faster by design.
// Usage: zentavo-dump-floor TABLE.dbf [MEMO.fpt] > out.csv
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "store/byte_order.h"
#include "store/codepage.h"

namespace {

// A mapping is not undone before the process ends, so pointers into it stay good for the whole
// dump. Null data stands for no memo file given.
struct Mapped {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

Mapped mapFile(const char* path) {
  Mapped m;
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    std::exit(1);
  }
  struct stat st {};
  ::fstat(fd, &st);
  m.size = static_cast<std::size_t>(st.st_size);
  // The mapping stays valid after its descriptor is closed. An empty file fails here, since mmap
  // refuses a length of 0.
  void* p = ::mmap(nullptr, m.size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) {
    std::perror(path);
    std::exit(1);
  }
  ::madvise(p, m.size, MADV_SEQUENTIAL);
  ::close(fd);
  m.data = static_cast<const unsigned char*>(p);
  return m;
}

// The offset counts from the start of the record, whose byte 0 is the deletion mark, so the first
// field has offset 1.
struct Field {
  char type;
  std::size_t offset;
  std::size_t length;
};

// Callers reserve room, write through the pointer, then commit the end they reached. Bytes not
// committed are not written, and the next reserve may empty or move the buffer, so an older
// pointer must not be used after it.
class Out {
 public:
  Out() { m_buffer.resize(kSize); }
  ~Out() { flush(); }
  // Room for n more bytes.
  char* reserve(std::size_t n) {
    if (m_used + n > m_buffer.size()) {
      flush();
      if (n > m_buffer.size()) m_buffer.resize(n);
    }
    return m_buffer.data() + m_used;
  }
  void commit(char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }
  void flush() {
    std::size_t done = 0;
    while (done < m_used) {
      // A write may take only part of the bytes, so the loop goes on from the first one not yet
      // written.
      ssize_t n = ::write(1, m_buffer.data() + done, m_used - done);
      if (n <= 0) std::exit(1);
      done += static_cast<std::size_t>(n);
    }
    m_used = 0;
  }

 private:
  static constexpr std::size_t kSize = 1 << 20;
  std::vector<char> m_buffer;
  std::size_t m_used = 0;
};

// Decodes text into o, quoting it when it holds a comma, quote or line break.
char* putText(char* o, const unsigned char* p, std::size_t n, const zentavo::store::Codec& codec) {
  bool special = false;
  for (std::size_t i = 0; i < n; ++i) special |= p[i] == ',' || p[i] == '"' || p[i] == '\r' || p[i] == '\n';
  std::string_view bytes(reinterpret_cast<const char*>(p), n);
  if (!special) return codec.decodeInto(bytes, o);
  *o++ = '"';
  char* start = o;
  char* end = codec.decodeInto(bytes, o);
  // The decoded text is copied aside because each doubled quote shifts the rest to the right and
  // would overwrite characters not yet read: a"b, three bytes, becomes "a""b", six bytes.
  std::string text(start, end);
  o = start;
  for (char c : text) {
    if (c == '"') *o++ = '"';
    *o++ = c;
  }
  *o++ = '"';
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TABLE.dbf [MEMO.fpt]\n", argv[0]);
    return 2;
  }
  using zentavo::store::le16;
  using zentavo::store::le32;
  using zentavo::store::be32;
  const Mapped dbf = mapFile(argv[1]);
  Mapped fpt;
  std::uint32_t blockSize = 0;
  if (argc > 2) {
    fpt = mapFile(argv[2]);
    // The block size is big-endian: bytes 0 and 64 give 64.
    blockSize = static_cast<std::uint32_t>(fpt.data[6] << 8 | fpt.data[7]);
  }
  const zentavo::store::Codec& codec = zentavo::store::Codec::forMark(dbf.data[29]);
  const std::uint32_t count = le32(dbf.data + 4);
  const std::size_t headerLength = le16(dbf.data + 8);
  const std::size_t recordLength = le16(dbf.data + 10);
  std::vector<Field> fields;
  std::string header = "recno,deleted";
  std::size_t offset = 1;
  // Descriptors take 32 bytes each and end at the 0x0D byte. With a header length of 97, d takes
  // 32 and 64, and 96 ends the loop.
  for (std::size_t d = 32; d + 32 <= headerLength && dbf.data[d] != 0x0D; d += 32) {
    Field f{static_cast<char>(dbf.data[d + 11]), offset, dbf.data[d + 16]};
    offset += f.length;
    // The offset has already moved past this column, so the fields after it keep their places
    // though it is not dumped.
    if (f.type == '0') continue;
    header += ',';
    header += reinterpret_cast<const char*>(dbf.data + d);
    fields.push_back(f);
  }
  header += "\r\n";
  Out out;
  std::memcpy(out.reserve(header.size()), header.data(), header.size());
  // The header's room was reserved just above, so reserve(0) cannot flush and gives the same start
  // again.
  out.commit(out.reserve(0) + header.size());
  for (std::uint32_t r = 0; r < count; ++r) {
    const unsigned char* rec = dbf.data + headerLength + static_cast<std::size_t>(r) * recordLength;
    // Numbers stay those of the table: if record 2 is deleted, the output goes from 1 to 3. The
    // deleted column can therefore be the constant F written below.
    if (rec[0] == '*') continue;
    // Room for the whole row but its memos. A one-byte field holding a quote takes five bytes with
    // its comma, and the 32 cover the record number, ",F" and the line end.
    char* o = out.reserve(6 * recordLength + 32);
    o = std::to_chars(o, o + 12, r + 1).ptr;
    std::memcpy(o, ",F", 2);
    o += 2;
    for (const Field& f : fields) {
      *o++ = ',';
      const unsigned char* v = rec + f.offset;
      std::size_t n = f.length;
      switch (f.type) {
        case 'C':
          while (n > 0 && v[n - 1] == ' ') --n;
          o = putText(o, v, n, codec);
          break;
        case 'N':
        case 'F':
          while (n > 0 && *v == ' ') ++v, --n;
          while (n > 0 && v[n - 1] == ' ') --n;
          std::memcpy(o, v, n);
          o += n;
          break;
        case 'D':
          // A blank first byte marks an empty date, which leaves the cell empty.
          if (*v != ' ') {
            std::memcpy(o, v, 8);
            o += 8;
          }
          break;
        case 'L':
          if (*v == 'T' || *v == 't' || *v == 'Y' || *v == 'y') *o++ = 'T';
          else if (*v == 'F' || *v == 'f' || *v == 'N' || *v == 'n') *o++ = 'F';
          break;
        case 'M': {
          // The pointer is little-endian, the memo's own length below big-endian. Block 0 means no
          // memo.
          std::uint32_t block = le32(v);
          if (block == 0 || !fpt.data) break;
          // Block 10 with a block size of 64 starts at byte 640, its length at 644 and its text at
          // 648.
          const unsigned char* m = fpt.data + static_cast<std::size_t>(block) * blockSize;
          std::uint32_t length = be32(m + 4);
          // The row so far must be committed first, since reserve may flush. The new room covers
          // the memo and again a full row, for the fields still to come.
          out.commit(o);
          o = out.reserve(6 * static_cast<std::size_t>(length) + 6 * recordLength + 32);
          o = putText(o, m + 8, length, codec);
          break;
        }
        default:
          break;
      }
    }
    *o++ = '\r';
    *o++ = '\n';
    out.commit(o);
  }
  // What is left in the buffer is written by the destructor of out on this return.
  return 0;
}
