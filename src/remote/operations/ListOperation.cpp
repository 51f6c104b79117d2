#include "remote/operations/ListOperation.h"

#include "core/Background.h"
#include "remote/listing/ListingParser.h"

namespace {
// psftp names the directory first and only then finds it cannot read it
// ("Unable to open /x: permission denied"), or that reading broke off part
// way ("Reading directory /x: failure"): the lines are then not the
// directory's contents.
const QString kReadFailures[] = {"Unable to open ", "Reading directory "};
// Below this many entries, sorting or freeing them takes a few milliseconds:
// less than handing them to a worker and back.
constexpr int kWorkAtOnce = 10000;
}  // namespace

TListOperation::TListOperation(IPage* Page, const QString& Dir)
    : TPsftpOperation(Page), FDirName(Dir), FEntries(std::make_unique<TDir>()) {
  SetMissing("Directory name not found in the listing");
  FEntries->SetName(Dir);
}

// What the driver stored leaves its replaced entries here (TDirectories).
TListOperation::~TListOperation() {
  if (FEntries && FEntries->Count() >= kWorkAtOnce) TBackground::Free(std::move(FEntries));
}

// The worker owns the entries while it sorts them, so an operation dropped
// meanwhile leaves them to it rather than freed under it.
void TListOperation::Settle(std::function<void()> Settled) {
  if (!Succeeded() || FEntries->Count() < kWorkAtOnce) {
    if (Succeeded()) FEntries->Sort();
    Settled();
    return;
  }
  auto entries = std::make_shared<std::unique_ptr<TDir>>(std::move(FEntries));
  TBackground::Run(
      &FContext, [entries] { (*entries)->Sort(); },
      [this, entries, Settled = std::move(Settled)] {
        FEntries = std::move(*entries);
        Settled();
      });
}

void TListOperation::Line(const QString& Text) {
  if (!FHeaderSeen) {
    if (Text == TListingParser::Header + FDirName)
      FHeaderSeen = true;
    else
      Fail(Text);
    return;
  }
  for (const QString& failure : kReadFailures) {
    if (Text.startsWith(failure)) {
      Fail(Text);
      return;
    }
  }
  ++FLineCount;
  TListingParser::TEntry entry;
  if (!TListingParser::ParseEntry(Text, entry)) return;
  auto file = std::make_unique<TFile>(entry.Name);
  file->SetIsDirectory(entry.IsDirectory);
  file->SetKind(entry.Kind);
  file->SetSize(entry.Size);
  file->SetListedTime(entry.Time);
  file->SetPermissions(entry.Permissions);
  file->SetLinks(entry.Links);
  FEntries->AddFile(std::move(file), entry.Owner);
}

QString TListOperation::Progress() const {
  return FLineCount > 0 ? QString("Listing... %1 entries").arg(FLineCount) : QString();
}
