export KOD='ABC12'
