// The allocator's dealings with the operating system.
#pragma once

// Hands the memory that the allocator holds free in its heaps back to the system: after a large
// structure of many small blocks is let go, the room it took is then there for the next large
// allocation (of this process or another) instead of staying in the heap of the thread that freed
// it.
void ReturnFreedMemoryToSystem();
