// A fifth table, for the test build only: the users with the most posts,
// a count at a spare offset of the record. Taken into the table of
// rankings where this directory is on the include path.
// clang-format off
  {Table_Kind::Users, "posters", "Posters", "Calculating the Top %2d Posters...........",
   "No posts in this period", 115, "posts", false, false, "Posts", 5, "POSTS.TPL", {
    "%s       %s╔════════════════════════════════════════════════════════════════╗%s      \n",
    "%s       %s║%s                Top %2d Posters - Sorted by Posts                %s║%s      \n",
    "%s       %s╟─────────────────────────┬──────┬────────────────────────┬──────╢%s      \n",
    "%s       %s║%s        UserName         %s│%sSecLvl%s│%s      City, State       %s│%s#Posts%s║%s      \n",
    "%s       %s╟─────────────────────────┼──────┼────────────────────────┼──────╢%s      \n",
    "%s       %s║%s%-.25s%s│%s %3d  %s│%s%-.24s%s│%s%06d%s║%s      \n",
    "%s       %s╚═════════════════════════╧══════╧════════════════════════╧══════╝%s      \n\n"}, {
    "%s    %s╔═════════════════════════════════════════════════════════════════════╗%s    \n",
    "%s    %s║%s                                                                     %s║%s    \n",
    "%s    %s╟────┬─────────────────────────┬──────┬────────────────────────┬──────╢%s    \n",
    "%s    %s║%sMove%s│%s        UserName         %s│%sSecLvl%s│%s      City, State       %s│%s#Posts%s║%s    \n",
    "%s    %s╟────┼─────────────────────────┼──────┼────────────────────────┼──────╢%s    \n",
    "%s    %s║%s%4s%s│%s%-.25s%s│%s %3d  %s│%s%-.24s%s│%s%06d%s║%s    \n",
    "%s    %s╚════╧═════════════════════════╧══════╧════════════════════════╧══════╝%s    \n\n"}},
// clang-format on
