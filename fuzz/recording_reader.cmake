ridgerun_fuzz(recording_reader LIBS game_ghost)
