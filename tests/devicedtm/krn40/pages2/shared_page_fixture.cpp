// The KRN40 page fixture (an instance on a simulated channel above a simulated KRN40-P, with a
// recording control) is the read pages' own; this program builds the same one.
#include "../pages/page_fixture.cpp"
