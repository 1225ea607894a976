// Two processes (two windows of the program, or one started twice) add and
// delete entries of one music.ini at random, as fast as they can. Every
// change is a read-modify-replace under the lock, so none undoes the other's:
// the file ends holding exactly each one's adds minus its deletes. (A write
// may give up when the other process holds the lock too long, say while a
// loaded disk is slow to flush; it then changes nothing, and is left out.)
//
// The platforms start their processes their own way (fork, CreateProcessW);
// what each process does and what must hold afterwards is the same, here.
#pragma once

#include <string>
#include <vector>

namespace ravelko::testing {

constexpr int kTwoProcesses = 2;

// The seed of the processes' plans: RAVELKO_TEST_SEED when set (to replay a
// failure), else the time.
unsigned twoProcessesSeed();

// Runs process's plan on the playlist at ini: one character per step, '1'
// when the step was made and '0' when it gave up.
std::string runTwoProcessesPlan(const std::string& ini, int process, unsigned seed);

// Checks the playlist at ini against the plans and what each process made
// of them (done[process], as runTwoProcessesPlan gave it).
void expectNoChangeLost(const std::string& ini, const std::vector<std::string>& done,
                        unsigned seed);

}  // namespace ravelko::testing
