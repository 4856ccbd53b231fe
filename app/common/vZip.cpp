/*
 * Carries the archive operations out on one TZipMaster component. Open only sets the file name,
 * password and options, after deleting an old file if asked; each read extracts an entry into the
 * component's single stream and takes its value from there, and each value is written through Add.
 * In per-entry mode both paths first replace the component's password with one derived from the
 * entry name, so Open has to come first.
 */
#include "app/common/vZip.h"

#include <cstring>
#include <algorithm>

#include "platform/rtl/DateTime.h"

uint32_t DosNow() {
  uint16_t year, month, day, hour, minute, second, msec;
  DecodeDateTime(Now(), year, month, day, hour, minute, second, msec);
  return DosDateTime(year, month, day, hour, minute, second);
}

vZip::vZip() : component(std::make_unique<TZipMaster>()) {
  component->Load_Zip_Dll();
  component->Load_Unz_Dll();
  component->Unattended = true;
  component->AddOptions |= AddDirNames | AddSeparateDirs | AddForceDest;
  component->OnAfterCallback = [] {};
}

vZip::~vZip() {
  component->Unload_Zip_Dll();
  component->Unload_Unz_Dll();
}

bool vZip::Open(const AnsiString& fileName, bool recreate, const AnsiString& password) {
  if (recreate && FileExists(fileName)) DeleteFile(fileName);
  component->ZipFileName = fileName;
  component->Password = password;
  // The options outlive one Open, so the flag is cleared as well as set; otherwise an archive
  // opened without a password after a protected one would still ask for encryption.
  if (password.IsEmpty())
    component->AddOptions &= ~AddEncrypt;
  else
    component->AddOptions |= AddEncrypt;
  perEntryPasswords = password == kEntryPasswordsMarker;
  return true;
}

int32_t vZip::DeleteEntry(const AnsiString& name) {
  // Cleared before and after the call, so that just this name is deleted and none stays behind for
  // a later operation.
  component->FSpecArgs.clear();
  component->FSpecArgs.push_back(name);
  const int deleted = component->Delete();
  component->FSpecArgs.clear();
  return deleted;
}

AnsiString vZip::GetEntryPassword(const AnsiString& entryName) {
  // FNV-1a over the name: stable across runs and builds.
  uint64_t hash = 14695981039346656037ull;
  for (char c : entryName.view()) {
    // The cast keeps a byte above 127 from being sign-extended into the upper hash bits, which
    // would give such names another password.
    hash ^= uint8_t(c);
    hash *= 1099511628211ull;
  }
  char digits[11];
  // Fills the digits from the last to the first and keeps leading zeros: a hash whose last ten
  // decimal digits are 0000000042 gives "0000000042".
  for (int i = 9; i >= 0; --i) {
    digits[i] = char('0' + hash % 10);
    hash /= 10;
  }
  digits[10] = 0;
  return AnsiString(digits);
}

void vZip::UseEntryPassword(const AnsiString& name) {
  if (!perEntryPasswords) return;
  component->Password = GetEntryPassword(ZipEntryName(name.view()));
  component->AddOptions |= AddEncrypt;
}

bool vZip::Extract(const AnsiString& name) {
  UseEntryPassword(name);
  // Success is 1 here, but 0 for the component call in Add.
  return component->ExtractFileToStream(name) == 1;
}

bool vZip::Add(const AnsiString& name, const void* data, size_t size) {
  UseEntryPassword(name);
  return component->AddBufferToFile(name, data, size, DosNow(), kZipArchiveAttribute) == 0;
}

AnsiString vZip::ReadText(const AnsiString& name) {
  Extract(name);
  TMemoryStream& stream = component->ZipStream();
  if (stream.Size() == 0) return AnsiString();
  return AnsiString(std::string_view(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size())));
}

int32_t vZip::ReadInt(const AnsiString& name) {
  int32_t value = 0;
  Extract(name);
  TMemoryStream& stream = component->ZipStream();
  // A 3-byte entry gives 0; one of 6 bytes gives the value of its first 4.
  if (stream.Size() >= int64_t(sizeof value)) {
    // Stored little-endian, which is this machine's order.
    std::memcpy(&value, stream.Memory(), sizeof value);
  }
  return value;
}

double vZip::ReadDouble(const AnsiString& name) {
  double value = 0;
  Extract(name);
  TMemoryStream& stream = component->ZipStream();
  if (stream.Size() >= int64_t(sizeof value)) std::memcpy(&value, stream.Memory(), sizeof value);
  return value;
}

TMemoryStream* vZip::ReadStream(const AnsiString& name) {
  Extract(name);
  return &component->ZipStream();
}

bool vZip::ReadArray(const AnsiString& name, vSimpleArray<char>& bytes) {
  const bool ok = Extract(name);
  TMemoryStream& stream = component->ZipStream();
  bytes.SetSize(int32_t(stream.Size()));
  // The size check keeps memcpy away from an empty stream's memory pointer.
  if (stream.Size() > 0) std::memcpy(bytes.data, stream.Memory(), size_t(stream.Size()));
  return ok;
}

bool vZip::ReadBuffer(const AnsiString& name, void* buffer, int32_t size) {
  const bool ok = Extract(name);
  TMemoryStream& stream = component->ZipStream();
  // A negative size counts as 0. Asking for 10 bytes of a 4-byte entry copies 4, leaves the other
  // 6 bytes of the buffer as they were and still returns true.
  const int64_t n = std::min<int64_t>(size > 0 ? size : 0, stream.Size());
  if (n > 0 && buffer) std::memcpy(buffer, stream.Memory(), size_t(n));
  return ok;
}

bool vZip::WriteText(const AnsiString& name, const AnsiString& text) {
  return Add(name, text.data(), size_t(text.Length()));
}

bool vZip::WriteInt(const AnsiString& name, int32_t value) { return Add(name, &value, sizeof value); }

bool vZip::WriteDouble(const AnsiString& name, double value) { return Add(name, &value, sizeof value); }

bool vZip::WriteArray(const AnsiString& name, const vSimpleArray<char>& bytes) {
  return Add(name, bytes.data, size_t(bytes.count > 0 ? bytes.count : 0));
}

bool vZip::WriteStream(const AnsiString& name, TMemoryStream& stream) {
  return Add(name, stream.Memory(), size_t(stream.Size()));
}

bool vZip::WriteBuffer(const AnsiString& name, const void* buffer, int32_t size) {
  // A null buffer is accepted only with size 0.
  if (size < 0 || (size > 0 && !buffer)) return false;
  return Add(name, buffer, size_t(size));
}
