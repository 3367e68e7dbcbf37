/*
 * Builds the run's file list in one pass over Formats[], so the table's order is the files' order.
 * The places of bulletins and charts are gathered on the way, and a format drawn beside them
 * covers just those listed before it.
 */
#include "run_list.h"

#include "file_formats.h"
#include "rankings.h"

std::vector<Run_Entry> Run_List(const std::vector<std::string>& bases, bool separate,
                                const Output_Options& outputs) {
  std::vector<Run_Entry> list;
  // The bulletins' places, for the files beside them.
  std::vector<size_t> bulletins;
  for (int f = 0; f < Format_Count; ++f) {
    const Format_Def& format = Formats[f];
    auto asked = outputs.formats.find(f);
    // A format with an empty option is made unasked; the others need an entry in `outputs`.
    if (*format.option != '\0' && asked == outputs.formats.end()) continue;
    switch (format.naming) {
      case Format_Naming::Bulletins:
        for (size_t s = 0; s < bases.size(); ++s)
          for (int k = 0; k < (separate ? Ranking_Count : 1); ++k) {
            if (f == Bulletin_Format) bulletins.push_back(list.size());
            list.push_back({f, static_cast<int>(s), separate ? k : All_Tables, -1,
                            bases[s] + std::to_string(Rankings[k].bulletin) + format.suffix});
          }
        break;
      case Format_Naming::Beside_Bulletins:
        for (size_t b : bulletins) {
          // A copy, since push_back may move the list's entries; `bulletins` holds indexes for the
          // same reason.
          Run_Entry beside = list[b];
          beside.format = f;
          beside.source = static_cast<int>(b);
          beside.name += format.suffix;
          list.push_back(std::move(beside));
        }
        break;
      case Format_Naming::Charts:
        // Beside the bulletins: their screens are drawn beside them too.
        for (size_t s = 0; s < bases.size(); ++s) {
          bulletins.push_back(list.size());
          list.push_back({f, static_cast<int>(s), All_Tables, -1, bases[s] + format.suffix});
        }
        break;
      case Format_Naming::Option_File:
        list.push_back({f, All_Sets, All_Tables, -1, asked->second});
        break;
    }
  }
  return list;
}
