# Prints the number of processors this process may use (fewer than the machine's under a cpuset or
# taskset): what the scripts' parallel jobs default to. nproc alone would give OpenMP's thread count
# instead where OMP_NUM_THREADS or OMP_THREAD_LIMIT is set, which says nothing of the processors.
# Usage (sourced): processors
processors() {
  env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc
}
