// Where the built-in listing goes: the listing file of a run, or a text for
// a reader that must leave the disk alone.
#include "platform/DirListing.h"

#include "dos/ListingLines.h"

namespace morvel {
namespace {

class FileSink : public ByteSink {
 public:
  explicit FileSink(OutputFile& file) : file_(file) {}
  void write(std::string_view bytes) override { file_.write(bytes); }

 private:
  OutputFile& file_;
};

class TextSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace

void listFolder(FileSystem& files, std::string_view folder, std::string_view pattern,
                ByteSink& listing) {
  const ListingPattern wanted(pattern);
  const std::string hostFolder = files.hostPath(folder);
  listing.write(listingHeader(folder));
  unsigned long long count = 0;
  unsigned long long total = 0;
  FileLine line;
  forEachEntry(files, hostFolder, [&](const ListedEntry& entry) {
    const auto name = shortName(entry.name());
    if (!name || !wanted.matches(*name)) return;
    const auto file = entry.file();
    if (!file) return;
    listing.write(
        std::string_view(line.data(), fillFileLine(line, *name, file->size, file->written)));
    ++count;
    total += file->size;
  });
  listing.write(count == 0 ? std::string(kFileNotFound)
                           : listingSummary(count, total, freeBytes(hostFolder)));
}

void writeDirListing(FileSystem& files, std::string_view folder, std::string_view pattern,
                     std::string_view target) {
  // A folder the mapping refuses fails before the listing file is made.
  files.hostPath(folder);
  const auto file = files.createForWriting(target);
  FileSink sink(*file);
  listFolder(files, folder, pattern, sink);
  file->close();
}

std::string dirListing(FileSystem& files, std::string_view folder, std::string_view pattern) {
  TextSink sink;
  listFolder(files, folder, pattern, sink);
  return std::move(sink.text);
}

}  // namespace morvel
