/*
 * Steps the job until a step returns anything other than More, calls finish only when that step is
 * Done, and stores the final step where result() reads it after the thread has finished.
 */
#include "downloads/ui/TDLThread.h"

void TDLThread::run() {
    PacketJob::Step step = PacketJob::Step::More;
    while (step == PacketJob::Step::More)
        step = job_.step();
    if (step == PacketJob::Step::Done) job_.finish();
    result_.store(step);
}
