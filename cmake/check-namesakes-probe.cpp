// A program's own file that copies a core routine under its name in
// namespace loans, as a copy in JOX's, JOXADM's or LAX's files would: the
// namesake check must refuse it (the test loans_namesakes_probe_program).
namespace loans {

// The core's CZYzb (does a file exist), copied.
int CZYzb(const char*) { return 0; }

}  // namespace loans
