#include "users_scan.h"

#include <cstring>
#include <memory>

namespace {

constexpr int Records_Per_Read = 1024;

}  // namespace

int City_Text(RecordBytes record, char text[24]) {
  int available = record.length - CityOffset;
  if (available <= 0) return 0;
  int limit = available < CityLimit ? available : CityLimit;
  const uint8_t* p = record.data + CityOffset;
  int n = 0;
  while (n < limit) {
    uint8_t c = p[n];
    if (c == 0) break;
    text[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}

void Scan_Users_File(const Users_File& file, int32_t NumberOfUsers, Users_Scan& scan) {
  scan.TimesOn.assign(NumberOfUsers, 0);
  scan.Uploads.assign(NumberOfUsers, 0);
  scan.Downloads.assign(NumberOfUsers, 0);
  scan.cities = Start_City_Tally();
  auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(Records_Per_Read) * UserRecordSize);
  for (int32_t first = 0; first < NumberOfUsers; first += Records_Per_Read) {
    int count = NumberOfUsers - first < Records_Per_Read ? NumberOfUsers - first : Records_Per_Read;
    int got = Read_At(file, static_cast<int64_t>(first) * UserRecordSize, buffer.get(),
                      count * UserRecordSize);
    for (int k = 0; k < count; ++k) {
      int offset = k * UserRecordSize;
      int length = got - offset;
      RecordBytes record{buffer.get() + offset,
                         length < 0 ? 0 : (length > UserRecordSize ? UserRecordSize : length)};
      int32_t r = first + k;
      scan.TimesOn[r] = Read_Count(record, TimesOnOffset);
      scan.Uploads[r] = Read_Count(record, UploadsOffset);
      scan.Downloads[r] = Read_Count(record, DownloadsOffset);
      char city[24];
      int length_city = City_Text(record, city);
      Tally_City(scan.cities, city, length_city, scan.TimesOn[r]);
    }
  }
}
