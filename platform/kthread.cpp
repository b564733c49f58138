/*
 * Stores what a derived thread will run; a null name becomes an empty one.
 */
#include "platform/kthread.h"

KTHREAD::KTHREAD(const char* name, ROUTINE routine, void* argument)
    : routine(routine), argument(argument), name(name ? name : "")
{
}

KTHREAD::~KTHREAD()
{
}
